#include "GLTestWindow.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
/** The caption picture as the strip samples it. */
struct Caption
{
    juce::Image image = juce::ImageCache::getFromMemory (brimwork::captionPng, brimwork::captionPngSize);

    float red (int column, int row) const
    {
        return image.getPixelAt ((column % image.getWidth() + image.getWidth()) % image.getWidth(),
                                 (row % 21 + 21) % 21)
            .getFloatRed();
    }

    /** Linear sample at texel coordinates (u, v), v counted from the top,
        both wrapping as the texture's GL_REPEAT does. */
    float bilinear (float u, float v) const
    {
        const float x = u - 0.5f, y = v - 0.5f;
        const int x0 = (int) std::floor (x), y0 = (int) std::floor (y);
        const float fx = x - (float) x0, fy = y - (float) y0;
        return (red (x0, y0) * (1 - fx) + red (x0 + 1, y0) * fx) * (1 - fy)
               + (red (x0, y0 + 1) * (1 - fx) + red (x0 + 1, y0 + 1) * fx) * fy;
    }
};

struct BannerFixture : ::testing::Test
{
    void SetUp() override { SKIP_WITHOUT_DISPLAY(); }

    ScopedAppDataFolder appData;
    std::unique_ptr<KelvoAudioProcessor> processor = makeProcessor();
    Caption caption;

    /** A settled window with its banner held at `position`. */
    std::unique_ptr<GLTestWindow> windowAt (int logicalWidth, int logicalHeight, float position)
    {
        auto window = std::make_unique<GLTestWindow> (*processor, logicalWidth, logicalHeight, true);
        window->waitUntilSettled();
        window->stopTimer();
        window->setBannerPosition (position);
        return window;
    }
};
} // namespace

TEST_F (BannerFixture, StripAtScaleOneIsTheCaptionsRedChannelRepeatedEvery426Pixels)
{
    auto window = windowAt (1000, 100, 0.0f);
    const auto frame = window->nextFrame();
    ASSERT_EQ (frame.width, 1000);
    ASSERT_EQ (frame.height, 121);
    saveFrame (frame, "banner-strip");

    int worst = 0;
    for (int row = 0; row < 21; ++row)
        for (int x = 0; x < frame.width; ++x)
            worst = std::max (worst, std::abs (frame.grey (x, 100 + row) - juce::roundToInt (caption.red (x % 426, row) * 255)));

    EXPECT_LE (worst, 2);

    // Above the strip: the window's own clear colour, untouched.
    EXPECT_EQ (frame.at (500, 50).getBlue(), 153);
    EXPECT_EQ (frame.at (500, 99).getBlue(), 153);
}

TEST_F (BannerFixture, GrowingPositionMovesTheCaptionLeft)
{
    const int shift = 10;
    auto window = windowAt (600, 60, (float) shift / 426.0f);
    const auto frame = window->nextFrame();

    int worst = 0;
    for (int row = 0; row < 21; ++row)
        for (int x = 0; x < frame.width - 1; ++x) // the last column can round past the seam
            worst = std::max (worst, std::abs (frame.grey (x, 60 + row) - juce::roundToInt (caption.red ((x + shift) % 426, row) * 255)));

    EXPECT_LE (worst, 3);
}

TEST_F (BannerFixture, ScrollsOneStepPerTickAndWraps)
{
    auto window = windowAt (300, 60, 0.9999f);
    window->update();
    EXPECT_NEAR (window->getBannerPosition(), 0.0004f, 1e-6f);
    window->update();
    EXPECT_NEAR (window->getBannerPosition(), 0.0009f, 1e-6f);
}

TEST_F (BannerFixture, RenderingScaleTwoDoublesTheEdgeContrast)
{
    juce::Desktop::getInstance().setGlobalScaleFactor (2.0f);
    auto window = windowAt (500, 60, 0.0f);
    const auto frame = window->nextFrame();
    juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);

    ASSERT_EQ (frame.height, 162); // (60 + 21) x 2 device pixels
    int worst = 0, midTones = 0;

    for (int py = 0; py < 42; ++py)
    {
        for (int px = 4; px < 426 * 2 - 4 && px < frame.width; ++px)
        {
            // Device pixel centres in caption texels: half a texel per pixel.
            const float stretched = (caption.bilinear ((float) px * 0.5f + 0.25f, (float) py * 0.5f + 0.25f) - 0.5f) * 2.0f + 0.5f;
            const int expected = juce::roundToInt (juce::jlimit (0.0f, 1.0f, stretched) * 255);
            const int actual = frame.grey (px, 120 + py);
            worst = std::max (worst, std::abs (actual - expected));
            midTones += actual > 40 && actual < 215;
        }
    }

    EXPECT_LE (worst, 4);
    EXPECT_GT (midTones, 0);
}

TEST_F (BannerFixture, LogTextSitsBottomLeftAboveTheStripNewestLowest)
{
    processor->logMessage ("first");
    processor->logMessage ("second");
    auto window = windowAt (600, 300, 0.0f);
    const auto frame = window->nextFrame();
    saveFrame (frame, "banner-window-log");

    // Lines are 16 pixels; the last one ends at 0.99 of the 300 pixels above the strip.
    const int bottom = 297, left = 6;
    const auto lineText = [&] (int top)
    {
        // Which line of the log is drawn here: compare against "h:mm:ss first"/"second"
        // by the ink in the columns where the two messages differ.
        int ink = 0;
        for (int y = top; y < top + 16; ++y)
            for (int x = left; x < left + 8 * 16; ++x)
                ink += frame.grey (x, y) > 200;
        return ink;
    };

    EXPECT_GT (lineText (bottom - 16), 50);
    EXPECT_GT (lineText (bottom - 32), 50);
    EXPECT_EQ (lineText (bottom - 48), 0); // the empty lines above draw nothing

    // The newest line is the lowest: its text is one character longer.
    const auto lastInk = [&] (int top)
    {
        int last = -1;
        for (int x = left; x < 300; ++x)
            for (int y = top; y < top + 16; ++y)
                if (frame.grey (x, y) > 200)
                    last = x;
        return last;
    };
    EXPECT_GT (lastInk (bottom - 16), lastInk (bottom - 32));

    // Opaque black cells behind the glyphs (the test window draws without blending).
    EXPECT_EQ (frame.at (left + 1, bottom - 1).getBlue(), 0);
    EXPECT_EQ (frame.at (left + 1, bottom + 1).getBlue(), 153);
}
