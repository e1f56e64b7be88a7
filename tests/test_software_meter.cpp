// The meters drawn on the CPU (for a display without OpenGL) against the
// meter program drawn by the real driver: the same window, the same values,
// over the table of meter states at several window and rendering scales,
// the CPU's picture brought from each state to the next as a window without
// OpenGL does it (faces kept, needles shaded again where they were and are).

#include "GLTestWindow.h"
#include "KelvoAudioProcessorEditor.h"
#include "MeterWindowFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
/** Levels (of 255) a channel may differ by and look the same side by side:
    the two round and filter in their own ways (llvmpipe's bilinear weights
    have 8 bits; a lamp mixed from two kept faces is rounded twice). On
    llvmpipe no pixel is more than 2 apart and the mean is below 0.2. */
constexpr int sameLooking = 3;
/** Share of the meters' pixels that may be further apart than that (lone
    pixels on a needle's edge, where another rounding of the needle
    coordinate moves a filtered sample across it), the furthest any may be,
    and the mean difference: a needle a pixel off, a stale face or a lamp
    at another brightness is far beyond these. */
constexpr double strayShare = 0.0005;
constexpr int strayLimit = 8;
constexpr double meanLimit = 0.25;

struct Comparison
{
    int beyond = 0, worst = 0, compared = 0, firstX = -1, firstY = -1;
    double meanDifference = 0.0;
};

/** The software picture of the frame's viewport against the frame, above
    the banner strip (which the window paints over the software picture).
    Both count rows from the viewport's bottom. */
Comparison compare (const Frame& frame, const juce::Image& picture, int rows, int firstRow = 0)
{
    const int below = picture.getHeight() - frame.height;
    Comparison c;
    double sum = 0.0;

    for (int y = firstRow; y < rows; ++y)
        for (int x = 0; x < std::min (frame.width, picture.getWidth()); ++x)
        {
            const auto p = frame.at (x, y), q = picture.getPixelAt (x, y + below);
            const int d = std::max ({ std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()), std::abs (p.getBlue() - q.getBlue()) });
            sum += d;
            c.worst = std::max (c.worst, d);

            if (d > sameLooking && c.beyond++ == 0)
                c.firstX = x, c.firstY = y;

            ++c.compared;
        }

    c.meanDifference = c.compared > 0 ? sum / c.compared : 0.0;
    return c;
}

struct SoftwareMeterFixture : ScaledMeterWindow
{
    /** The GL frame of a state and the CPU's picture for it, compared. */
    void expectSameLooking (const MeterState& s)
    {
        show (s);
        const auto frame = editor->nextFrame();
        ASSERT_TRUE (frame.isValid());
        // The density the render thread last drew at (as it noted it at the frame's start).
        const auto scale = editor->getRenderScale();

        // The viewport the program drew in (at a fractional scale JUCE's
        // can be a pixel larger than the frame read). The atlas is decoded
        // for the CPU once; until then nothing is drawn.
        ASSERT_TRUE (pumpUntil ([&]
                                {
                                    editor->drawSoftwareMeters (frame.drawnWidth, frame.drawnHeight, scale);
                                    return editor->softwareMeters().isValid(); },
                                30000));
        const auto& picture = editor->softwareMeters();
        ASSERT_EQ (picture.getWidth(), frame.drawnWidth);
        ASSERT_EQ (picture.getHeight(), frame.drawnHeight);
        ASSERT_GE (picture.getHeight(), frame.height);

        const int strip = static_cast<int> (std::ceil (editor->getBannerFraction() * static_cast<float> (frame.height))) + 1;
        const auto c = compare (frame, picture, frame.height - strip);
        const auto where = [&]
        {
            return "worst " + std::to_string (c.worst) + ", mean " + std::to_string (c.meanDifference) + ", first beyond at ("
                   + std::to_string (c.firstX) + ", " + std::to_string (c.firstY) + ")";
        };
        EXPECT_LE (c.beyond, static_cast<int> (strayShare * c.compared)) << c.beyond << " of " << c.compared << " pixels more than " << sameLooking << " levels apart; " << where();
        EXPECT_LE (c.worst, strayLimit) << where();
        EXPECT_LT (c.meanDifference, meanLimit) << where();
    }
};

TEST_P (SoftwareMeterFixture, LooksAsTheMeterProgramDrawsIt)
{
    open();
    ASSERT_TRUE (processor->logText.isEmpty()); // nothing written over the faces

    for (size_t i = 0; i < std::size (meterStates); ++i)
    {
        SCOPED_TRACE ("state " + std::to_string (i));
        expectSameLooking (meterStates[i]);
    }

    // Through a resize: the kept faces follow the window.
    for (const float morph : { 0.5f, 1.0f, 0.0f })
    {
        editor->ballistics.morph = morph;
        editor->setLogicalSize (KelvoAudioProcessorEditor::meterWidth (300, morph), 300);
        editor->update();
        SCOPED_TRACE ("morph " + std::to_string (morph));
        expectSameLooking ({ 0.62f, 0.4f, 0.0f, 0.8f, morph, 0.25f });
    }
}

/** The whole window painted, at one device pixel per pixel. */
struct SoftwareWindowFixture : SoftwareMeterFixture
{
};

TEST_P (SoftwareWindowFixture, BannerStripAndLogTextLookAsEachFrameEndsWithThem)
{
    open ({ "Kelvo ready", "a second line over the faces" });

    for (const float position : { 0.0f, 0.1234f, 0.5f, 0.999f })
    {
        SCOPED_TRACE ("banner at " + std::to_string (position));
        editor->ballistics.needle[0] = 0.3f;
        editor->setBannerPosition (position);
        const auto frame = editor->nextFrame();
        ASSERT_TRUE (frame.isValid());
        ASSERT_TRUE (pumpUntil ([&]
                                {
                                    editor->drawSoftwareMeters (frame.width, frame.height, 1.0f);
                                    return editor->softwareMeters().isValid(); },
                                30000));

        juce::Image window (juce::Image::RGB, frame.width, frame.height, true, juce::SoftwareImageType());
        {
            juce::Graphics g (window);
            editor->paintSoftware (g);
        }

        // The strip: the caption filtered as the banner program filters it
        // (no pixel more than 3 levels apart on llvmpipe).
        const int strip = static_cast<int> (std::floor (editor->getBannerFraction() * static_cast<float> (frame.height) + 0.5f));
        const auto banner = compare (frame, window, frame.height, frame.height - strip);
        EXPECT_LE (banner.beyond, static_cast<int> (strayShare * banner.compared)) << banner.beyond << " of " << banner.compared << " strip pixels apart, worst " << banner.worst;
        EXPECT_LT (banner.meanDifference, meanLimit) << "strip";

        // Everything above it: the meters with the log's two lines over them.
        // At a fractional window scale the text program's filtering reaches
        // into the neighbouring glyph cells of its atlas (specks under some
        // glyphs), which the CPU leaves clean: 0.47 % of the pixels, mean
        // 0.73; text a cell off or missing is 1.2 % and more.
        const bool integral = std::fmod (GetParam().window, 1.0f) == 0.0f;
        const auto above = compare (frame, window, frame.height - strip);
        EXPECT_LE (above.beyond, static_cast<int> ((integral ? strayShare : 0.006) * above.compared))
            << above.beyond << " of " << above.compared << " pixels apart, worst " << above.worst << " first at (" << above.firstX << ", " << above.firstY << ")";
        EXPECT_LT (above.meanDifference, integral ? meanLimit : 1.0);
    }
}

INSTANTIATE_TEST_SUITE_P (Scales, SoftwareMeterFixture, ::testing::Values (Scales { 1.0f, 1.0f }, Scales { 1.5f, 1.0f }, Scales { 2.0f, 1.0f }, Scales { 1.0f, 1.5f }), scalesName);
INSTANTIATE_TEST_SUITE_P (WindowScales, SoftwareWindowFixture, ::testing::Values (Scales { 1.0f, 1.0f }, Scales { 1.5f, 1.0f }, Scales { 2.0f, 1.0f }), scalesName);
} // namespace
