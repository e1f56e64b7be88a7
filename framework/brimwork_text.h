#pragma once

#include "brimwork_program.h"
#include "brimwork_relaxed.h"

#include <juce_opengl/juce_opengl.h>

#include <memory>

/** Fixed-cell bitmap text for the framework's OpenGL windows: one textured
    unit quad per byte, glyphs from a 16 x 16 cell atlas (code page 437 order),
    several lines, wrapping at the target's right edge, alignment about an
    anchor, and pixel-exact edges at any display density.

    init(), draw() and release() run on the render thread of the owning
    window's context. targetWidth, targetHeight, bannerFraction and dpi may be
    assigned by the owner on the message thread between draws.
*/
class brimwork_text
{
public:
    enum class Font
    {
        none, // no atlas: the owner provides one
        builtIn // the built-in code page 437 font, 8 x 16 cells
    };

    /** A renderer with the standard shader pair. Any thread; needs no GL context. */
    explicit brimwork_text (Font font = Font::none);
    ~brimwork_text();

    /** Stores the target and the program (made by the window from
        vertexSource and fragmentSource) and uploads the atlas texture, for a
        new context. Render thread. */
    void init (juce::OpenGLContext& context, std::shared_ptr<brimwork_program> program, float bannerFraction, int targetWidth, int targetHeight, float dpi);

    /** Draws `text` with its anchor at (x, y) in target coordinates (0..1,
        top-left origin, y within the part above the banner strip), aligned by
        hAlign / vAlign (0 start, 0.5 centre, 1 end). The caller has bound the
        window's unit-quad buffer and set its blending. Render thread. */
    void draw (float fgRed, float fgGreen, float fgBlue, float fgAlpha, float bgRed, float bgGreen, float bgBlue, float bgAlpha, const juce::String& text, float x, float y, float hAlign, float vAlign);

    /** Frees the atlas texture and lets go of the program. Render thread
        (context closing). */
    void release();

    juce::OpenGLContext* context = nullptr;
    brimwork::Relaxed<int> targetWidth { 100 };
    brimwork::Relaxed<int> targetHeight { 100 };
    brimwork::Relaxed<float> bannerFraction { 0.0f };
    brimwork::Relaxed<float> dpi { 0.0f };
    juce::OpenGLTexture atlasTexture;
    juce::Image atlas;
    int atlasWidth = 128;
    int atlasHeight = 256;
    std::shared_ptr<brimwork_program> shader;
    /** The program's stages: the standard pair unless the owner sets others
        before the window's context is made. */
    juce::String vertexSource;
    juce::String fragmentSource;
    int lineHeight = 16;
    int cellWidth = 8;
    int cellHeight = 16;
    bool autoScale = true;

    /** The atlas's glyph cells as coverage (its red channel), for painting
        with JUCE's graphics in any colour; with `bolder` one texel bolder to
        the right (ink also where the texel to its left has it). Invalid
        without an atlas. Any thread. */
    juce::Image glyphCoverage (bool bolder = false) const;
    /** Paints the bytes of `text` from `coverage` (glyphCoverage()) in the
        context's colour and with its filtering, one cell of cellW x cellH
        each from (x, top). Message thread. */
    static void paintGlyphs (juce::Graphics&, const juce::Image& coverage, const juce::String& text, float x, float top, float cellW, float cellH);

    /** Whether a density draws with linear filtering and snapping (fractional)
        rather than nearest filtering (integral, including 0). */
    static bool isFractionalDpi (float dpi) noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE (brimwork_text)
};
