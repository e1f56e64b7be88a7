/*
 * Both stages address the atlas in cells of size: columns 0 and 1 hold the pair's faces, column 2
 * the single face, column 3 the needle. The uniforms right, stereo and size are declared in both
 * stages and share one value per linked program, so each draw sets them once. In a pair the first
 * quad spans the full width, so the second has to be painted over it.
 */
#pragma once

/** The needle meter's shader pair (GLSL 1.50 core). One textured quad per
    meter: the vertex stage places it and turns each face point into the
    needle picture's coordinates rotated by the needle angle; the fragment
    stage composes face, needle and shadow from the meter atlas. */
namespace KelvoMeterShaders
{
// The second quad meets the end of the first face only when stereoinv is 2 * stereo / (1 +
// stereo): at stereo 0.5 that is 2/3, and both edges fall at clip x 1/3. Banner lifts the bottom
// edge and leaves the top in place. The needle turns about a point pivot below the face's bottom,
// hence the shift before and after the rotation.
inline constexpr const char* vertex = R"(#version 150 core
in vec2 aPos;
uniform float rotation;
uniform float right;
uniform float stereo;
uniform float stereoinv;
uniform vec2 size;
uniform float banner;
uniform vec4 place;
out vec2 v_TexCoord;
out vec2 metercoords;
void main()
{
    vec2 m = aPos;
    float y = (aPos.y * (1.0 - banner) + banner) * 2.0 - 1.0;

    if (stereo <= 0.001)
    {
        // Single meter: the whole width, the single face's column.
        gl_Position = vec4 (aPos.x * 2.0 - 1.0, y, 0.0, 1.0);
        v_TexCoord = vec2 (aPos.x + 2.0, aPos.y) * size;
    }
    else if (right < 0.5)
    {
        // First meter of a pair or a transition: 1 + stereo face cells across the window.
        gl_Position = vec4 (aPos.x * 2.0 - 1.0, y, 0.0, 1.0);
        v_TexCoord = vec2 (aPos.x * (1.0 + stereo) * size.x, aPos.y * size.y);
        m.x = aPos.x * (1.0 + stereo) - 0.0387 * stereo;
    }
    else
    {
        // Second meter: one meter wide, sliding in where the first one ends.
        gl_Position = vec4 ((aPos.x + 1.0) * (2.0 - stereoinv) - 1.0, y, 0.0, 1.0);
        v_TexCoord = vec2 (aPos.x + 1.0, aPos.y) * size;
        m.x = aPos.x + 0.0465;
    }

    // The meters' area within the viewport: scale, then offset.
    gl_Position.xy = gl_Position.xy * place.xy + place.zw;

    m = vec2 ((m.x - 0.5) * 32.0 / 19.0, m.y);
    float pivot = stereoinv * 0.06 + 0.04;
    m.y = m.y + pivot;
    m = vec2 (m.x * cos (rotation) - m.y * sin (rotation) + 0.5, m.x * sin (rotation) + m.y * cos (rotation));
    m.y = m.y - pivot;
    metercoords = m;
}
)";

// Rows count down from the atlas top: plain face, lit face, needle colour, then masks whose blue
// limits the needle and red its shadow. Rotated coordinates leave 0..1, so the bounds tests keep
// neighbouring cells from showing as needle. The shadow's bounds are the needle's moved by its
// 0.015 offset, 0.001 becoming 0.016 in x. The factor 0.59375 is 19/32, undoing the vertex stage's
// 32/19.
inline constexpr const char* fragment = R"(#version 150 core
in vec2 v_TexCoord;
in vec2 metercoords;
uniform sampler2D kelvotex;
uniform float peak;
uniform float right;
uniform float stereo;
uniform vec2 size;
out vec4 fragColor;

vec4 row (float n) { return texture (kelvotex, v_TexCoord + vec2 (0.0, 1.0 - n * size.y)); }
vec4 monoRow (float n) { return texture (kelvotex, v_TexCoord + vec2 (2.0 * size.x, 1.0 - n * size.y)); }

void main()
{
    vec4 colour;
    if (peak >= 0.999)
        colour = row (2.0);
    else
    {
        colour = row (1.0);
        if (peak > 0.001)
            colour = colour * (1.0 - peak) + row (2.0) * peak;
    }

    vec4 mask = row (3.0);
    vec4 ids = row (4.0);

    if (right < 0.5 && stereo > 0.001 && stereo < 0.999)
    {
        vec3 single = peak >= 0.999 ? monoRow (2.0).rgb : monoRow (1.0).rgb * (1.0 - peak) + monoRow (2.0).rgb * peak;
        if (v_TexCoord.x <= size.x)
            colour = colour * stereo + vec4 (single, 1.0) * (1.0 - stereo);
        mask = mask * stereo + monoRow (3.0) * (1.0 - stereo);
        ids = ids * stereo + monoRow (4.0) * (1.0 - stereo);
    }

    vec2 m = metercoords;
    vec3 needle = vec3 (0.0);
    if (m.x > 0.001 && m.x < 0.999 && m.y > 0.001 && m.y < 0.999)
        needle = texture (kelvotex, clamp (m, 0.0, 1.0) * vec2 (0.59375 * size.x, size.y) + vec2 (3.0 * size.x, 1.0 - size.y)).rgb * ids.b;

    vec3 shadow = vec3 (1.0);
    if (m.x > 0.016 && m.x < 1.014 && m.y > -0.014 && m.y < 0.984)
        shadow = 1.0 - texture (kelvotex, clamp (m + vec2 (-0.015, 0.015), 0.0, 1.0) * vec2 (0.59375 * size.x, size.y) + vec2 (3.0 * size.x, 1.0 - 2.0 * size.y)).rgb * ids.r * 0.15;

    fragColor = vec4 (colour.rgb * (1.0 - needle) * shadow + mask.rgb * needle, 1.0);
}
)";
} // namespace KelvoMeterShaders
