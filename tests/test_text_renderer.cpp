/*
 * Draws text through a brimwork_text in a small GL window and compares the frame read back with
 * the glyph cells of the font picture. The drawn helper installs a draw hook, waits for a frame
 * and returns it; showsGlyph and untouched then judge places in it. One renderer and one window
 * serve a whole test, so a hook or a renderer field stays in force until it is set again.
 */
#include "GLTestWindow.h"

#include <gtest/gtest.h>

using namespace juce::gl;

namespace
{
constexpr int windowWidth = 100, windowHeight = 64; // 8 x 16 glyphs: 12 to a line, 4 lines

struct TextFixture : ::testing::Test
{
    void SetUp() override
    {
        SKIP_WITHOUT_DISPLAY();
        window = std::make_unique<GLTestWindow> (*processor, windowWidth, windowHeight, false, [this] (TestWindow& w)
                                                 { w.addTextRenderer (renderer); });
        window->waitUntilSettled();
    }

    /** One frame with `text` drawn white on opaque black. */
    Frame drawn (const juce::String& text, float x, float y, float hAlign, float vAlign)
    {
        // Text and positions are captured by copy because the hook stays installed after this call
        // returns; the renderer itself is reached through this.
        window->setDrawHook ([=] (TestWindow&)
                             { renderer.draw (1, 1, 1, 1, 0, 0, 0, 1, text, x, y, hAlign, vAlign); });
        return window->nextFrame();
    }

    /** Whether the 8 x 16 block at (left, top) shows the glyph of `code`. */
    ::testing::AssertionResult showsGlyph (const Frame& frame, int left, int top, int code)
    {
        int wrong = 0;
        for (int y = 0; y < 16; ++y)
        {
            for (int x = 0; x < 8; ++x)
            {
                // The font picture holds 16 cells to a row: 'A' is 65, so column 1 and row 4, with
                // its corner at (8, 64).
                const bool ink = font.getPixelAt ((code % 16) * 8 + x, (code / 16) * 16 + y).getRed() > 128;
                const auto pixel = frame.at (left + x, top + y);
                // Red must be exactly 255 or 0 and blue equal to it, so blended edges count as
                // wrong.
                wrong += pixel.getRed() != (ink ? 255 : 0) || pixel.getBlue() != pixel.getRed();
            }
        }

        if (wrong == 0)
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << wrong << " pixels differ from glyph " << code << " at " << left << "," << top;
    }

    bool untouched (const Frame& frame, int left, int top)
    {
        // A drawn cell is opaque black and white, with blue 0 or 255, so 153 at one pixel inside
        // the cell shows that nothing was drawn there.
        return frame.at (left + 2, top + 8).getBlue() == 153; // the window's clear colour
    }

    ScopedAppDataFolder appData;
    std::unique_ptr<KelvoAudioProcessor> processor = makeProcessor();
    brimwork_text renderer { brimwork_text::Font::builtIn };
    juce::Image font = juce::ImageCache::getFromMemory (brimwork::fontPng, brimwork::fontPngSize);
    std::unique_ptr<GLTestWindow> window;
};
} // namespace

TEST_F (TextFixture, TwelveGlyphsFillALineOfOneHundredPixels)
{
    const auto frame = drawn ("ABCDEFGHIJKLM", 0.0f, 0.0f, 0.0f, 0.0f);

    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE (showsGlyph (frame, i * 8, 0, 'A' + i));

    EXPECT_TRUE (untouched (frame, 96, 0));
    EXPECT_TRUE (showsGlyph (frame, 0, 16, 'M'));
    EXPECT_TRUE (untouched (frame, 8, 16));
}

TEST_F (TextFixture, WrappingDependsOnTheCountNotOnX)
{
    // x = 0.5 starts the line at pixel 50: F lands at 50 + 5 * 8 = 90 and G, at 98, is cut, yet
    // the line still counts 12 glyphs before M wraps.
    const auto frame = drawn ("ABCDEFGHIJKLM", 0.5f, 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE (showsGlyph (frame, 50, 0, 'A'));
    EXPECT_TRUE (showsGlyph (frame, 90, 0, 'F'));
    EXPECT_TRUE (showsGlyph (frame, 50, 16, 'M')); // G..L ran past the right edge
}

TEST_F (TextFixture, VerticalAlignment)
{
    struct Case
    {
        const char* text;
        float y, vAlign;
        std::vector<std::pair<int, int>> glyphTops; // glyph, top
    };

    // The top is y * 64 - vAlign * lines * 16: one line at the bottom gives 64 - 16 = 48, three
    // centred lines give 32 - 24 = 8.
    const Case cases[] = {
        { "AB", 1.0f, 1.0f, { { 'A', 48 } } },
        { "AB\n", 1.0f, 1.0f, { { 'A', 32 } } }, // the trailing line feed adds an empty line
        { "A\nB\nC", 0.5f, 0.5f, { { 'A', 8 }, { 'B', 24 }, { 'C', 40 } } },
        { "A\nB", 0.0f, 0.0f, { { 'A', 0 }, { 'B', 16 } } },
    };

    for (const auto& c : cases)
    {
        const auto frame = drawn (c.text, 0.0f, c.y, 0.0f, c.vAlign);
        for (const auto& [glyph, top] : c.glyphTops)
            EXPECT_TRUE (showsGlyph (frame, 0, top, glyph)) << '"' << c.text << '"';
    }
}

TEST_F (TextFixture, HorizontalAlignmentEndsAtTheAnchor)
{
    // Each line is aligned by its own width: ABC starts at 100 - 24 = 76, and the shorter DE also
    // ends at 100.
    auto frame = drawn ("ABC\nDE", 1.0f, 0.0f, 1.0f, 0.0f);
    EXPECT_TRUE (showsGlyph (frame, 92, 0, 'C'));
    EXPECT_TRUE (showsGlyph (frame, 76, 0, 'A'));
    EXPECT_TRUE (showsGlyph (frame, 92, 16, 'E'));

    frame = drawn ("ABCD", 0.5f, 0.0f, 0.5f, 0.0f);
    EXPECT_TRUE (showsGlyph (frame, 34, 0, 'A'));
    EXPECT_TRUE (showsGlyph (frame, 58, 0, 'D'));
}

TEST_F (TextFixture, BytesAboveOneTwentySevenDrawTheirOwnCells)
{
    // U+00E9 is the two UTF-8 bytes C3 and A9; each byte takes a cell, which puts the exclamation
    // mark third, at x = 16.
    const auto frame = drawn (juce::String::fromUTF8 (u8"\u00e9!"), 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE (showsGlyph (frame, 0, 0, 0xC3));
    EXPECT_TRUE (showsGlyph (frame, 8, 0, 0xA9));
    EXPECT_TRUE (showsGlyph (frame, 16, 0, '!'));
}

TEST_F (TextFixture, EmptyTextDrawsNothing)
{
    const auto frame = drawn ({}, 0.0f, 0.0f, 0.0f, 0.0f);

    for (int y = 0; y < windowHeight; y += 4)
        for (int x = 0; x < windowWidth; x += 4)
            ASSERT_EQ (frame.at (x, y).getBlue(), 153);
}

TEST_F (TextFixture, DensityChoosesFilteringAndSnapping)
{
    struct Case
    {
        float dpi;
        GLint filter;
        float sentDpi;
    };

    // A whole density, or one as close to it as 2.000001, selects nearest filtering and sends 0 to
    // the shader; a fractional one selects linear filtering and sends itself.
    const Case cases[] = {
        { 2.0f, GL_NEAREST, 0.0f },
        { 1.5f, GL_LINEAR, 1.5f },
        { 0.75f, GL_LINEAR, 0.75f },
        { 2.000001f, GL_NEAREST, 0.0f },
        { 0.0f, GL_NEAREST, 0.0f },
    };

    // What the hook saw; it runs on the render thread, so these outlive every case.
    std::atomic<GLint> minFilter { -1 }, magFilter { -1 }, attributeEnabled { -1 };
    std::atomic<float> sent { -1.0f };

    for (const auto& c : cases)
    {
        const float density = c.dpi;
        window->setDrawHook ([&, density] (TestWindow&)
                             {
            renderer.dpi = density;
            renderer.draw (1, 1, 1, 1, 0, 0, 0, 1, "Ab", 0, 0, 0, 0);

            GLint value = 0;
            // The query reads whichever texture is bound, so it relies on draw leaving the font
            // texture bound.
            glGetTexParameteriv (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
            minFilter = value;
            glGetTexParameteriv (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
            magFilter = value;

            const auto program = renderer.shader->getProgramID();
            GLfloat dpi = -1;
            glGetUniformfv (program, glGetUniformLocation (program, "dpi"), &dpi);
            sent = dpi;

            glGetVertexAttribiv ((GLuint) glGetAttribLocation (program, "aPos"), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &value);
            attributeEnabled = value; });

        const auto frame = window->nextFrame();
        EXPECT_EQ (minFilter.load(), c.filter) << c.dpi;
        EXPECT_EQ (magFilter.load(), c.filter) << c.dpi;
        EXPECT_FLOAT_EQ (sent.load(), c.sentDpi) << c.dpi;
        EXPECT_EQ (attributeEnabled.load(), 0) << c.dpi;

        if (c.filter == GL_NEAREST)
        {
            EXPECT_TRUE (showsGlyph (frame, 0, 0, 'A')) << c.dpi;
        }
    }

    // The hook refers to locals of this test, so it must be replaced before they go out of scope.
    window->setDrawHook ({});
    window->nextFrame(); // no frame in flight still runs the old hook
    EXPECT_FALSE (brimwork_text::isFractionalDpi (3.0f));
    EXPECT_TRUE (brimwork_text::isFractionalDpi (2.5f));
}

TEST_F (TextFixture, SnappingKeepsMagnifiedTexelsFlat)
{
    // Text pixels two device pixels wide, drawn with linear filtering: with
    // snapping (dpi above 1) every device pixel takes one texel's value; without
    // it (dpi below 1) the pixels at stroke edges blend.
    const auto blendedPixels = [&] (float dpi)
    {
        // Half the window's 100 x 64, so a text pixel covers 2 x 2 device pixels; five glyphs then
        // span 80 x 32, the area counted below.
        renderer.targetWidth = 50;
        renderer.targetHeight = 32;
        renderer.dpi = dpi;
        const auto frame = drawn ("HHHHH", 0.0f, 0.0f, 0.0f, 0.0f);
        int blended = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 80; ++x)
                blended += frame.grey (x, y) > 2 && frame.grey (x, y) < 253;
        return blended;
    };

    // Both densities are fractional and so filter linearly; only the snapping differs.
    const auto snapped = blendedPixels (1.5f);
    const auto plain = blendedPixels (0.75f);
    EXPECT_LT (snapped, 5);
    EXPECT_GT (plain, 50);
}
