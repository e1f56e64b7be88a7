#pragma once

#include "brimwork_glsl.h"

/** The settings window's shader pairs (GLSL 1.50 core). The background, pill
    and logo pairs draw the window's unit quad (attribute "coords"); the list
    pair replaces the text renderer's standard pair for the row labels. */
namespace KelvoSettingsShaders
{
/** Background: the whole window, the tile repeated one texel per window pixel
    and moved left by `time` tile widths. */
inline constexpr const char* backgroundVertex = R"(#version 150 core
in vec2 coords;
uniform vec2 scale;
uniform float time;
out vec2 uv;
void main()
{
    gl_Position = vec4 (coords * 2.0 - 1.0, 0.0, 1.0);
    uv = coords * scale + vec2 (time, 0.0);
}
)";

inline constexpr const char* backgroundFragment = R"(#version 150 core
in vec2 uv;
uniform sampler2D tex;
out vec4 fragColor;
void main()
{
    fragColor = texture (tex, uv);
}
)";

/** Pill: knobpos is its bottom-left corner and knobscale its size, as
    fractions of the window with y upwards. */
inline constexpr const char* pillVertex = R"(#version 150 core
in vec2 coords;
uniform vec2 knobscale;
uniform vec2 knobpos;
out vec2 uv;
void main()
{
    gl_Position = vec4 ((coords * knobscale + knobpos) * 2.0 - 1.0, 0.0, 1.0);
    uv = coords;
}
)";

/** Pill: white, solid left of `fill` and a ring between radius `border` and 1
    (in half-heights) right of it; `dpi` is the half-height in device pixels,
    so both edges are smoothed over one device pixel. `ratio` is the pill's
    width over its height as seen from the window's width. */
inline constexpr const char* pillFragment = R"(#version 150 core
in vec2 uv;
uniform float fill;
uniform float dpi;
uniform float ratio;
uniform float border;
out vec4 fragColor;
void main()
{
    vec2 c = uv;
    if (uv.x > 0.5)
        c.x = 1.0 - c.x;
    c = vec2 (c.x * 2.0 * ratio - 1.0, c.y * 2.0 - 1.0);
    c.x = min (c.x, 0.0);
    float r = sqrt (c.x * c.x + c.y * c.y);
    float a = clamp (0.5 + (1.0 - r) * dpi, 0.0, 1.0);
    if (uv.x >= fill)
        a *= clamp (0.5 - (border - r) * dpi, 0.0, 1.0);
    fragColor = vec4 (1.0, 1.0, 1.0, a);
}
)";

/** Logo: pos is given in clip coordinates (corner xy, size zw). */
inline constexpr const char* creditsVertex = R"(#version 150 core
in vec2 coords;
uniform vec4 pos;
out vec2 uv;
out float xpos;
void main()
{
    gl_Position = vec4 (coords * pos.zw + pos.xy, 0.0, 1.0);
    uv = coords;
    xpos = coords.x;
}
)";

/** Logo: its shape (red) as alpha, white, darkened to 70% where the shine
    band (green), moved by shineprog, passes; the band only shows within the
    left 0.65 of the picture, where the artwork keeps it. */
inline constexpr const char* creditsFragment = R"(#version 150 core
in vec2 uv;
in float xpos;
uniform sampler2D creditstex;
uniform float shineprog;
out vec4 fragColor;
void main()
{
    float alpha = texture (creditstex, uv).r;
    float shine = 0.0;
    if (xpos + shineprog > 0.0 && xpos + shineprog < 0.65)
        shine = texture (creditstex, vec2 (uv.x + shineprog, uv.y)).g;
    fragColor = vec4 (vec3 (1.0 - 0.3 * shine), alpha);
}
)";

/** Row labels: the text renderer's vertex stage plus filluv, the glyph's x in
    the window mapped close to the pill's own 0..1 (padding = 2 / width). */
inline constexpr const char* listVertex = R"(#version 150 core
in vec2 aPos;
uniform vec4 pos;
uniform vec4 texpos;
uniform float padding;
out vec2 uv;
out float filluv;
void main()
{
    vec2 p = aPos * pos.zw + pos.xy;
    gl_Position = vec4 (p.x * 2.0 - 1.0, -(p.y * 2.0 - 1.0), 0.0, 1.0);
    uv = aPos * texpos.zw + texpos.xy;
    uv.y = 1.0 - uv.y;
    filluv = p.x / (1.0 - 2.0 * padding) - padding;
}
)";

/** Row labels: ink only, in the background's base colour (99, 99, 156) over
    the filled part of the pill and white over the rest; one texel bolder
    when hovered. Texels are snapped as in the standard pair above one device
    pixel per texel. */
inline constexpr const char* listFragment = R"(#version 150 core
in vec2 uv;
in float filluv;
uniform sampler2D tex;
uniform vec2 res;
uniform float dpi;
uniform float fill;
uniform float hover;
out vec4 fragColor;
)" BRIMWORK_GLSL_SNAP_TEXELS R"(
void main()
{
    vec2 coord = snapTexels (uv, res, dpi);
    float k = texture (tex, coord).r;
    if (hover > 0.5)
        k += texture (tex, coord - vec2 (1.0 / res.x, 0.0)).r;
    vec3 colour = filluv <= fill ? vec3 (0.388, 0.388, 0.612) : vec3 (1.0);
    // k reaches 2 where both texels have ink; the colour buffer clamps it to 1.
    fragColor = vec4 (colour, k);
}
)";
} // namespace KelvoSettingsShaders
