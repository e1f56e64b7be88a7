#pragma once

// GLSL sources of the framework's own shader pairs, compiled at run time
// ("#version 150 core": OpenGL 3.2 core profile).

/** GLSL: the texture coordinate snapped so that, above one device pixel per
    texel, every texel stays flat and the blend between two texels is confined
    to a band a fraction of a device pixel wide at the texel edge. Shared by
    the text shaders (pasted into their sources as a string literal). */
#define BRIMWORK_GLSL_SNAP_TEXELS \
    "vec2 snapTexels (vec2 coord, vec2 res, float dpi)\n" \
    "{\n" \
    "    if (dpi <= 1.0)\n" \
    "        return coord;\n" \
    "    vec2 t = coord * res;\n" \
    "    vec2 base = floor (t);\n" \
    "    vec2 f = t - base;\n" \
    "    t.x = f.x > 0.5 ? base.x + 1.0 - min ((1.0 - f.x) * dpi * 2.0, 0.5) : base.x + min (f.x * dpi * 2.0, 0.5);\n" \
    "    t.y = f.y > 0.5 ? base.y + 1.0 - min ((1.0 - f.y) * dpi * 2.0, 0.5) : base.y + min (f.y * dpi * 2.0, 0.5);\n" \
    "    return t / res;\n" \
    "}\n"

namespace brimwork::glsl
{
/** Banner strip: the unit quad stretched over the bottom size.y of the window. */
inline constexpr const char* bannerVertex = R"(#version 150 core
in vec2 aPos;
uniform vec2 texscale;
uniform vec2 size;
out vec2 uv;
void main()
{
    gl_Position = vec4 (aPos.x * 2.0 - 1.0, aPos.y * size.y * 2.0 - 1.0, 0.0, 1.0);
    uv = vec2 (aPos.x * size.x, 1.0 - (1.0 - aPos.y) * texscale.y);
}
)";

/** Banner strip: the caption's red (shown) or green channel, contrast
    stretched by dpi about mid-grey. */
inline constexpr const char* bannerFragment = R"(#version 150 core
in vec2 uv;
uniform sampler2D tex;
uniform vec2 texscale;
uniform float pos;
uniform float free;
uniform float dpi;
out vec4 fragColor;
void main()
{
    vec4 t = texture (tex, vec2 (mod (uv.x + pos, 1.0) * texscale.x, uv.y));
    float red = clamp ((t.r - 0.5) * dpi + 0.5, 0.0, 1.0);
    float green = clamp ((t.g - 0.5) * dpi + 0.5, 0.0, 1.0);
    float g = red * free + green * (1.0 - free);
    fragColor = vec4 (g, g, g, 1.0);
}
)";

/** Text: one glyph cell of the atlas onto its place in the target. */
inline constexpr const char* textVertex = R"(#version 150 core
in vec2 aPos;
uniform vec4 pos;
uniform vec4 texpos;
out vec2 uv;
void main()
{
    vec2 p = aPos * pos.zw + pos.xy;
    gl_Position = vec4 (p.x * 2.0 - 1.0, -(p.y * 2.0 - 1.0), 0.0, 1.0);
    uv = aPos * texpos.zw + texpos.xy;
    uv.y = 1.0 - uv.y;
}
)";

/** Text: coverage from the red channel between bg and fg; above one device
    pixel per texel the coordinate is snapped so texels stay flat. */
inline constexpr const char* textFragment = R"(#version 150 core
in vec2 uv;
uniform sampler2D tex;
uniform vec2 res;
uniform float dpi;
uniform vec4 fg;
uniform vec4 bg;
out vec4 fragColor;
)" BRIMWORK_GLSL_SNAP_TEXELS R"(
void main()
{
    float k = texture (tex, snapTexels (uv, res, dpi)).r;
    fragColor = k * fg + (1.0 - k) * bg;
}
)";
} // namespace brimwork::glsl
