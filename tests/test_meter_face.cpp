// The meter face drawn by the real meter program from the real atlas, read
// back from real frames. Reference images live in tests/reference; to refresh
// them after a deliberate change of the artwork or the shaders, run the tests
// with KELVO_UPDATE_REFERENCES=1 and look at the new pictures before committing.

#include "GLTestWindow.h"
#include "KelvoAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using CapturingEditor = Capturing<KelvoAudioProcessorEditor>;

struct FaceFixture : ::testing::Test
{
    void SetUp() override { SKIP_WITHOUT_DISPLAY(); }

    ScopedAppDataFolder appData;
    std::unique_ptr<KelvoAudioProcessor> processor = makeProcessor();
    std::unique_ptr<CapturingEditor> editor;

    /** An open, sized meter window whose values only the test changes. */
    CapturingEditor& open (bool stereo)
    {
        auto* parameter = processor->parameterState.getParameter ("stereo");
        parameter->setValueNotifyingHost (stereo ? 1.0f : 0.0f);

        editor = std::make_unique<CapturingEditor> (*processor, processor->presets[0], processor->parameterInfos.data());
        editor->stopTimer();
        // Sized by its first tick before it goes on screen, as in the layer
        // test: a resize while the window manager still places the window
        // can come back undone.
        editor->timerCallback();
        editor->addToDesktop (0);
        editor->setVisible (true);
        editor->setBannerPosition (0.0f);
        return *editor;
    }

    Frame frameWith (std::array<float, 2> needle, std::array<float, 2> lamp = { 0, 0 })
    {
        for (size_t i = 0; i < 2; ++i)
        {
            editor->ballistics.needle[i] = needle[i];
            editor->ballistics.lamp[i] = lamp[i];
        }
        return editor->nextFrame();
    }

    /** The column where two frames differ most on row y, between x0 and x1. */
    static int mostChangedColumn (const Frame& a, const Frame& b, int y, int x0, int x1)
    {
        int best = -1, bestDifference = 0;
        for (int x = x0; x < x1; ++x)
        {
            const auto p = a.at (x, y), q = b.at (x, y);
            const int difference = std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen()) + std::abs (p.getBlue() - q.getBlue());
            if (difference > bestDifference)
            {
                best = x;
                bestDifference = difference;
            }
        }
        return best;
    }

    static int largestDifference (const Frame& a, const Frame& b, juce::Rectangle<int> area)
    {
        int worst = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = a.at (x, y), q = b.at (x, y);
                worst = std::max ({ worst, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()), std::abs (p.getBlue() - q.getBlue()) });
            }
        return worst;
    }

    /** Where a needle at `angle` (radians, right positive) crosses row y,
        for a pivot at (pivotX, pivotY) in window pixels. */
    static float needleColumn (float pivotX, float pivotY, float angle, int y)
    {
        return pivotX + (pivotY - ((float) y + 0.5f)) * std::tan (angle) - 0.5f;
    }

    /** Compares a frame with its committed reference picture. */
    static void expectMatchesReference (const Frame& frame, const juce::String& name)
    {
        const auto file = juce::File (KELVO_SOURCE_DIR).getChildFile ("tests/reference").getChildFile (name + ".png");

        if (juce::SystemStats::getEnvironmentVariable ("KELVO_UPDATE_REFERENCES", {}) == "1")
        {
            saveFrame (frame, name).copyFileTo (file);
            return;
        }

        saveFrame (frame, name);
        const auto reference = juce::ImageFileFormat::loadFrom (file);
        ASSERT_TRUE (reference.isValid()) << file.getFullPathName();
        ASSERT_EQ (reference.getWidth(), frame.width);
        ASSERT_EQ (reference.getHeight(), frame.height);

        // Drivers may round a level differently here and there.
        int off = 0;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x)
            {
                const auto p = frame.at (x, y), q = reference.getPixelAt (x, y);
                off += std::abs (p.getRed() - q.getRed()) > 3 || std::abs (p.getGreen() - q.getGreen()) > 3 || std::abs (p.getBlue() - q.getBlue()) > 3;
            }
        EXPECT_LE (off, frame.width * frame.height / 1000) << name;
    }
};

// Window geometry at editor height 300: the meter area is 300 rows; the face
// cell (800 x 475) maps onto it, so the single pivot (19 cell pixels below the
// face) sits 12 rows below the meter area, and stereo pivots 30 rows below.
constexpr float meterRows = 300.0f;
constexpr float singlePivotY = meterRows * 1.04f, pairPivotY = meterRows * 1.10f;
constexpr float singleSwing = 1.47f, leftSwing = 1.445f;
} // namespace

TEST_F (FaceFixture, NeedleAnglesInASingleMeter)
{
    open (false);
    ASSERT_EQ (editor->getWidth(), 505);
    const float pivotX = 505.0f * 0.5f;

    const auto left = frameWith ({ 0.0f, 0.0f });
    const auto middle = frameWith ({ 0.5f, 0.0f });
    const auto right = frameWith ({ 1.0f, 0.0f });

    for (int y : { 140, 170, 200 })
    {
        EXPECT_NEAR (mostChangedColumn (middle, left, y, 150, 505), needleColumn (pivotX, singlePivotY, 0.0f, y), 1.5) << y;
        EXPECT_NEAR (mostChangedColumn (right, middle, y, 260, 505), needleColumn (pivotX, singlePivotY, 0.735f, y), 1.5) << y;
        EXPECT_NEAR (mostChangedColumn (left, middle, y, 0, 245), needleColumn (pivotX, singlePivotY, -0.735f, y), 1.5) << y;
    }

    // The frame around the window never shows the needle or its shadow.
    for (const auto& frame : { left, right })
    {
        EXPECT_EQ (largestDifference (frame, middle, { 0, 0, 30, 300 }), 0);
        EXPECT_EQ (largestDifference (frame, middle, { 475, 0, 30, 300 }), 0);
    }

    expectMatchesReference (middle, "meter-mono");
}

TEST_F (FaceFixture, LampBrightnessBlendsTheTwoFaces)
{
    open (false);
    const auto off = frameWith ({ 0.5f, 0 }, { 0.0f, 0 });
    const auto barely = frameWith ({ 0.5f, 0 }, { 0.0005f, 0 });
    const auto half = frameWith ({ 0.5f, 0 }, { 0.5f, 0 });
    const auto lit = frameWith ({ 0.5f, 0 }, { 1.0f, 0 });

    EXPECT_EQ (largestDifference (barely, off, { 0, 0, 505, 300 }), 0);

    int lampPixels = 0, worstBlend = 0;
    juce::Rectangle<int> lampArea;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 505; ++x)
        {
            const auto a = off.at (x, y), b = lit.at (x, y), m = half.at (x, y);
            if (std::abs (a.getRed() - b.getRed()) > 16)
            {
                ++lampPixels;
                lampArea = lampArea.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : lampArea.getUnion ({ x, y, 1, 1 });
            }
            worstBlend = std::max (worstBlend, std::abs (m.getRed() - (a.getRed() + b.getRed()) / 2));
        }

    EXPECT_GT (lampPixels, 100);
    EXPECT_LE (worstBlend, 2);
    // The lamp is in the lower right of the face, and only there.
    EXPECT_GT (lampArea.getX(), 300);
    EXPECT_GT (lampArea.getY(), 150);
    EXPECT_EQ (largestDifference (lit, off, { 0, 0, 300, 300 }), 0);
}

TEST_F (FaceFixture, StereoPairShowsBothFacesWithTheirOwnPivots)
{
    open (true);
    ASSERT_EQ (editor->getWidth(), 1011);
    const float leftPivotX = 505.5f * 0.5387f, rightPivotX = 505.5f + 505.5f * 0.4535f;

    const auto rest = frameWith ({ 0.0f, 0.0f });
    const auto up = frameWith ({ 0.5f, 1.0f }, { 0.0f, 1.0f });

    for (int y : { 150, 190 })
    {
        EXPECT_NEAR (mostChangedColumn (up, rest, y, 150, 400), needleColumn (leftPivotX, pairPivotY, 0.0f, y), 1.5) << y;
        EXPECT_NEAR (mostChangedColumn (up, rest, y, 760, 1011), needleColumn (rightPivotX, pairPivotY, 0.7225f, y), 1.5) << y;
    }

    // The left meter's swing is 1.445 rad in a pair.
    const auto leftFull = frameWith ({ 1.0f, 1.0f }, { 0.0f, 1.0f });
    EXPECT_NEAR (mostChangedColumn (leftFull, up, 170, 280, 505), needleColumn (leftPivotX, pairPivotY, leftSwing * 0.5f, 170), 1.5);

    expectMatchesReference (up, "meter-stereo");
}

TEST_F (FaceFixture, HalfwayTransitionPlacesTheSecondMeterAtOneThird)
{
    open (false);
    editor->ballistics.morph = 0.5f;
    editor->setLogicalSize (KelvoAudioProcessorEditor::meterWidth (300, 0.5f), 300);
    editor->update();
    ASSERT_EQ (editor->getWidth(), 758); // one and a half meters

    const auto rest = frameWith ({ 0.5f, 0.0f });
    const auto up = frameWith ({ 0.5f, 0.5f });

    // The second quad starts at device x 1/3 (a meter width from the left).
    const float secondStart = 758.0f / 3.0f * 2.0f;
    for (int y : { 150, 190 })
        EXPECT_NEAR (mostChangedColumn (up, rest, y, 520, 758), secondStart + 758.0f / 1.5f * 0.4535f - 0.5f, 1.5) << y;

    // Half way, the first meter's needle swings by 1.4575 rad over the scale.
    editor->ballistics.needle[0] = 1.0f;
    const auto leftFull = editor->nextFrame();
    const float pivotX = 758.0f / 1.5f * (0.5f + 0.0387f * 0.5f);
    const float pivotY = meterRows * (1.0f + (2.0f - 1.0f / 0.75f) * 0.06f + 0.04f);
    EXPECT_NEAR (mostChangedColumn (leftFull, up, 170, 280, 500), needleColumn (pivotX, pivotY, (singleSwing - 0.0125f) * 0.5f, 170), 2.0);

    expectMatchesReference (up, "meter-transition");
}

TEST_F (FaceFixture, BannerStripFillsTheBottomRows)
{
    open (false);
    processor->logMessage ("Kelvo ready");
    const auto frame = frameWith ({ 0.3f, 0.0f });
    ASSERT_EQ (frame.height, 321);

    int coloured = 0;
    for (int y = 300; y < 321; ++y)
        for (int x = 0; x < 505; ++x)
        {
            const auto c = frame.at (x, y);
            coloured += c.getRed() != c.getGreen() || c.getGreen() != c.getBlue();
        }
    EXPECT_EQ (coloured, 0);

    int cream = 0; // the face's window is warm: more red than blue
    for (int x = 60; x < 440; ++x)
        cream += frame.at (x, 100).getRed() > frame.at (x, 100).getBlue() + 20;
    EXPECT_GT (cream, 200);

    saveFrame (frame, "meter-window-with-log");
}

TEST_F (FaceFixture, AWindowOfOtherProportionsShowsTheMetersAtTheirOwnCentredInTheSurround)
{
    // A host may keep the window at a size of its own: one it does not
    // shrink (mono in a stereo-wide window), or one taller than the meters.
    open (false);
    const auto reference = frameWith ({ 0.7f, 0.0f }, { 0.5f, 0.0f });

    // Past the ticks in which another size is taken for a late echo of the
    // window's own.
    for (int tick = 0; tick <= KelvoAudioProcessorEditor::ownSizeTicks; ++tick)
        editor->timerCallback();
    ASSERT_EQ (reference.width, 505);
    const int meterRowsDrawn = 300, strip = 21;

    struct Case
    {
        juce::Point<int> window;
        juce::Point<int> meterOrigin; // top left of the meters, in window pixels
    };

    const Case cases[] = {
        { { 1010, 321 }, { 252, 0 } }, // 505 of meters, surround of 252 and 253
        { { 670, 321 }, { 82, 0 } }, // a host's minimum width
        { { 505, 421 }, { 0, 50 } }, // 100 rows more: 50 above, 50 below
    };

    for (const auto& c : cases)
    {
        editor->setSize (c.window.x, c.window.y);
        Frame frame;
        ASSERT_TRUE (pumpUntil ([&]
                                {
                                    editor->timerCallback();
                                    frame = frameWith ({ 0.7f, 0.0f }, { 0.5f, 0.0f });
                                    return frame.width == c.window.x && frame.height == c.window.y; }))
            << c.window.x << " x " << c.window.y;

        // The meters as in the window of their own size (a level of rounding
        // here and there), nothing stretched.
        int off = 0;
        for (int y = 0; y < meterRowsDrawn; ++y)
            for (int x = 0; x < reference.width; ++x)
            {
                const auto p = frame.at (c.meterOrigin.x + x, c.meterOrigin.y + y), q = reference.at (x, y);
                off += std::abs (p.getRed() - q.getRed()) > 3 || std::abs (p.getGreen() - q.getGreen()) > 3 || std::abs (p.getBlue() - q.getBlue()) > 3;
            }
        EXPECT_LE (off, reference.width * meterRowsDrawn / 1000) << c.window.x << " x " << c.window.y;

        // Dark around them, and the banner strip whole along the bottom.
        const auto dark = [&] (int x, int y)
        { return frame.grey (x, y) < 16; };
        if (c.meterOrigin.x > 0)
        {
            EXPECT_TRUE (dark (c.meterOrigin.x / 2, 100)) << c.window.x;
            EXPECT_TRUE (dark (c.window.x - 1 - c.meterOrigin.x / 2, 100)) << c.window.x;
        }
        if (c.meterOrigin.y > 0)
        {
            EXPECT_TRUE (dark (200, c.meterOrigin.y / 2)) << c.window.y;
            EXPECT_TRUE (dark (200, c.meterOrigin.y + meterRowsDrawn + 10)) << c.window.y;
        }
        int captionInk = 0;
        for (int x = 0; x < frame.width; ++x)
            captionInk += frame.grey (x, frame.height - strip / 2) > 128;
        EXPECT_GT (captionInk, 10) << "no banner caption at " << c.window.x << " x " << c.window.y;
    }
}
