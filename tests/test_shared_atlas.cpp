// Meter windows of one process (a host's editors of several instances) draw
// from one atlas and with one set of programs: made by the first, used by
// every other, kept while any of them lives.

#include "GLTestWindow.h"
#include "KelvoAudioProcessorEditor.h"

#include <gtest/gtest.h>

namespace
{
using CapturingEditor = Capturing<KelvoAudioProcessorEditor>;

/** One plug-in instance with its meter window on screen. */
struct Instance
{
    std::unique_ptr<KelvoAudioProcessor> processor = makeProcessor();
    std::unique_ptr<CapturingEditor> editor;

    /** Makes the window; show() puts it on screen. */
    CapturingEditor& make()
    {
        editor = std::make_unique<CapturingEditor> (*processor, processor->presets[0], processor->parameterInfos.data());
        editor->stopTimer();
        editor->timerCallback();
        return *editor;
    }

    void show()
    {
        editor->addToDesktop (0);
        editor->setVisible (true);
        editor->setBannerPosition (0.0f);
    }

    Frame frameWith (float needle, float lamp)
    {
        editor->ballistics.needle[0] = needle;
        editor->ballistics.lamp[0] = lamp;
        return editor->nextFrame();
    }
};

int largestDifference (const Frame& a, const Frame& b)
{
    if (a.width != b.width || a.height != b.height)
        return 256;

    int worst = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i)
        worst = std::max (worst, std::abs (static_cast<int> (a.rgba[i]) - static_cast<int> (b.rgba[i])));
    return worst;
}
} // namespace

TEST (SharedAtlas, EveryMeterWindowOfTheProcessDrawsFromTheFirstOnesAtlas)
{
    SKIP_WITHOUT_DISPLAY();
    ScopedAppDataFolder appData;

    struct State
    {
        float needle, lamp;
    };
    // The needle over the scale, the lamp off and lit (a lit lamp draws the
    // faces again from the atlas).
    const State states[] = { { 0.2f, 0.0f }, { 0.7079f, 0.0f }, { 1.0f, 1.0f } };

    Instance first;
    first.make();
    first.show();
    std::vector<Frame> expected;
    for (const auto& s : states)
        expected.push_back (first.frameWith (s.needle, s.lamp));

    if (! first.editor->sharesObjects())
        GTEST_SKIP() << "this display's contexts share no objects";

    // A second instance's window finds the atlas there: nothing to decode,
    // and the same texture.
    Instance second;
    second.make();
    EXPECT_FALSE (second.editor->atlasNeedsDecoding());
    second.show();
    const auto drawn = second.frameWith (states[0].needle, states[0].lamp);
    EXPECT_EQ (second.editor->meterTexture.id, first.editor->meterTexture.id);
    EXPECT_EQ (largestDifference (drawn, expected[0]), 0);

    // The first window goes; the second draws on from the texture it made.
    first.editor.reset();
    for (size_t i = 0; i < std::size (states); ++i)
        EXPECT_EQ (largestDifference (second.frameWith (states[i].needle, states[i].lamp), expected[i]), 0) << "state " << i;

    // Hidden and shown again (a host closing and opening its window): a new
    // context, the same atlas, still nothing decoded.
    second.editor->setVisible (false);
    second.editor->removeFromDesktop();
    EXPECT_FALSE (second.editor->atlasNeedsDecoding());
    second.show();
    EXPECT_EQ (largestDifference (second.frameWith (states[1].needle, states[1].lamp), expected[1]), 0);

    // A window made after the others went makes the atlas again.
    second.editor.reset();
    Instance third;
    third.make();
    EXPECT_TRUE (third.editor->atlasNeedsDecoding());
    third.show();
    EXPECT_EQ (largestDifference (third.frameWith (states[2].needle, states[2].lamp), expected[2]), 0);
}

TEST (SharedAtlas, EveryMeterWindowDrawsWithTheProcesssProgramsAndItsOwnValues)
{
    SKIP_WITHOUT_DISPLAY();
    ScopedAppDataFolder appData;

    Instance first;
    first.make();
    first.show();
    const auto low = first.frameWith (0.2f, 0.0f);
    const auto high = first.frameWith (1.0f, 1.0f);

    if (! first.editor->sharesObjects())
        GTEST_SKIP() << "this display's contexts share no objects";

    // The second window compiles nothing: the meter, banner and text
    // programs are the first one's.
    Instance second;
    second.make();
    second.show();
    EXPECT_EQ (largestDifference (second.frameWith (0.2f, 0.0f), low), 0);
    const auto& a = *first.editor;
    const auto& b = *second.editor;
    EXPECT_EQ (b.meterShader->getProgramID(), a.meterShader->getProgramID());
    EXPECT_EQ (b.registered().bannerProgram, a.registered().bannerProgram);
    EXPECT_EQ (b.getLogText().shader->getProgramID(), a.getLogText().shader->getProgramID());

    // The programs' uniforms are shared: each window's frame is its own
    // values, whatever the other drew last, also when a window takes the
    // very values the other left (nothing changes in the program then).
    EXPECT_EQ (largestDifference (second.frameWith (1.0f, 1.0f), high), 0);
    EXPECT_EQ (largestDifference (first.frameWith (0.2f, 0.0f), low), 0);
    EXPECT_EQ (largestDifference (second.frameWith (0.2f, 0.0f), low), 0);
    EXPECT_EQ (largestDifference (first.frameWith (1.0f, 1.0f), high), 0);

    // The first window goes; its programs stay for the second.
    first.editor.reset();
    EXPECT_EQ (largestDifference (second.frameWith (1.0f, 1.0f), high), 0);
    EXPECT_EQ (largestDifference (second.frameWith (0.2f, 0.0f), low), 0);
}
