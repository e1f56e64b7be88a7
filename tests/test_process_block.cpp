/*
 * Feeds small hand-made blocks through processBlock and reads back what it measured. For each side
 * the processor adds the block's mean square to a running sum and raises a clip flag on an over,
 * while blockCount counts the measured blocks. The stereo parameter decides whether the sides are
 * measured separately or averaged into the left one. The bus layout has to be set before
 * prepareToPlay, and both before any processing.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
/** A processor with the given main bus layout, ready to process. */
std::unique_ptr<KelvoAudioProcessor> processorWithInputs (int channels)
{
    auto processor = makeProcessor();
    const auto set = juce::AudioChannelSet::canonicalChannelSet (channels);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot be
    // used in a function that returns one.
    EXPECT_TRUE (processor->setBusesLayout (layout));
    processor->prepareToPlay (48000.0, 512);
    return processor;
}

void setStereo (KelvoAudioProcessor& processor, bool on)
{
    processor.parameterState.getParameter ("stereo")->setValueNotifyingHost (on ? 1.0f : 0.0f);
}

/** A block whose channels hold constant values. */
juce::AudioBuffer<float> constantBlock (std::initializer_list<float> channelValues, int numSamples = 64)
{
    // The number of values sets the number of channels. JUCE leaves the samples of a new buffer
    // uninitialised, so every channel has to be filled.
    juce::AudioBuffer<float> buffer ((int) channelValues.size(), numSamples);
    int c = 0;

    for (auto value : channelValues)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c++), value, numSamples);

    return buffer;
}

void process (KelvoAudioProcessor& processor, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}

// Side 0 is left and 1 is right. The result is the total over all blocks so far, not the level of
// the last one.
float sum (const KelvoAudioProcessor& p, int side) { return p.sumSquares[(size_t) side].load(); }
bool clip (const KelvoAudioProcessor& p, int side) { return p.clipFlag[(size_t) side].load(); }
} // namespace

TEST (ProcessBlock, EmptyBuffersAreNotMeasured)
{
    ScopedAppDataFolder appData;
    auto processor = processorWithInputs (2);

    // No channels, then no samples. An average over zero samples has no value, so such a block
    // must not be counted either.
    for (auto [channels, samples] : { std::pair { 0, 64 }, std::pair { 2, 0 } })
    {
        juce::AudioBuffer<float> buffer (channels, samples);
        process (*processor, buffer);
        EXPECT_EQ (processor->blockCount.load(), 0);
        EXPECT_EQ (sum (*processor, 0), 0.0f);
    }
}

TEST (ProcessBlock, OverThreshold)
{
    ScopedAppDataFolder appData;
    // The limit lies above 0.998 and no higher than 0.999, whatever the sign. NaN needs its own
    // handling, because every ordered comparison with it is false and a plain threshold test would
    // let it pass.
    const std::pair<float, bool> cases[] = {
        { 0.999f, true },
        { 0.998f, false },
        { -0.999f, true },
        { 1.5f, true },
        { 0.0f, false },
        { std::numeric_limits<float>::quiet_NaN(), true },
        { std::numeric_limits<float>::infinity(), true },
    };

    for (const auto& [sample, over] : cases)
    {
        // A new processor for each case, so a flag raised by an earlier sample cannot carry over.
        auto processor = processorWithInputs (2);
        setStereo (*processor, true);
        auto buffer = constantBlock ({ 0.0f, 0.0f });
        buffer.setSample (1, 17, sample);
        process (*processor, buffer);
        EXPECT_FALSE (clip (*processor, 0)) << sample;
        EXPECT_EQ (clip (*processor, 1), over) << sample;
    }
}

TEST (ProcessBlock, MonoInputFeedsBothMeters)
{
    ScopedAppDataFolder appData;
    auto processor = processorWithInputs (1);

    for (float level : { 0.5f, 0.25f })
    {
        auto buffer = constantBlock ({ level });
        process (*processor, buffer);
        EXPECT_EQ (sum (*processor, 1), sum (*processor, 0));
    }

    // The mean squares of the two blocks add up: 0.5 squared plus 0.25 squared is 0.3125.
    EXPECT_FLOAT_EQ (sum (*processor, 0), 0.25f + 0.0625f);
    EXPECT_EQ (processor->blockCount.load(), 2);

    auto loud = constantBlock ({ 1.0f });
    process (*processor, loud);
    EXPECT_TRUE (clip (*processor, 0));
    EXPECT_TRUE (clip (*processor, 1));
}

TEST (ProcessBlock, StereoOnMeasuresEachChannel)
{
    ScopedAppDataFolder appData;
    auto processor = processorWithInputs (2);
    setStereo (*processor, true);

    auto buffer = constantBlock ({ 0.5f, 0.1f });
    buffer.setSample (1, 3, -1.0f);
    process (*processor, buffer);

    EXPECT_FLOAT_EQ (sum (*processor, 0), 0.25f);
    // 63 samples of 0.1 and one of -1 give (0.63 + 1) / 64, about 0.0255.
    EXPECT_NEAR (sum (*processor, 1), (63 * 0.01f + 1.0f) / 64, 1e-6f);
    EXPECT_FALSE (clip (*processor, 0));
    EXPECT_TRUE (clip (*processor, 1));
}

TEST (ProcessBlock, StereoOffAveragesIntoTheLeftMeter)
{
    ScopedAppDataFolder appData;
    auto processor = processorWithInputs (2);

    auto buffer = constantBlock ({ 0.5f, 0.1f });
    buffer.setSample (1, 3, 1.0f);
    process (*processor, buffer);

    // The mean squares are averaged, not the samples: (0.25 + 0.0255) / 2 is about 0.138. Mixing
    // the channels first would give about 0.09 for most samples, and opposite phases would cancel.
    EXPECT_NEAR (sum (*processor, 0), (0.25f + (63 * 0.01f + 1.0f) / 64) * 0.5f, 1e-6f);
    EXPECT_EQ (sum (*processor, 1), 0.0f);
    EXPECT_TRUE (clip (*processor, 0)); // an over on the right lights the left lamp
    EXPECT_FALSE (clip (*processor, 1));
}

TEST (ProcessBlock, StandaloneIsSilentPluginPassesThrough)
{
    ScopedAppDataFolder appData;

    for (bool standalone : { false, true })
    {
        // Declared outside the if and ahead of the processor, so the standalone state is in place
        // when the processor is made and lasts until it is gone.
        std::unique_ptr<ScopedStandaloneApp> app;
        if (standalone)
            app = std::make_unique<ScopedStandaloneApp>();

        auto processor = processorWithInputs (2);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::Random random (42);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

        // processBlock works in place, so the input is copied for the comparison.
        juce::AudioBuffer<float> input (buffer);
        process (*processor, buffer);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ (buffer.getSample (c, i), standalone ? 0.0f : input.getSample (c, i)) << c << " " << i;

        EXPECT_GT (sum (*processor, 0), 0.0f); // measured before it was cleared
    }
}

TEST (ProcessBlock, NonFiniteSamplesStayOutOfTheSums)
{
    ScopedAppDataFolder appData;
    auto processor = processorWithInputs (2);
    setStereo (*processor, true);

    auto buffer = constantBlock ({ 0.5f, 0.5f });
    buffer.setSample (0, 0, std::numeric_limits<float>::quiet_NaN());
    buffer.setSample (1, 0, -std::numeric_limits<float>::infinity());
    process (*processor, buffer);

    for (int side : { 0, 1 })
    {
        EXPECT_TRUE (std::isfinite (sum (*processor, side)));
        // The bad sample adds nothing but still counts in the divisor: 63 * 0.25 / 64, about
        // 0.246.
        EXPECT_FLOAT_EQ (sum (*processor, side), 63 * 0.25f / 64);
        EXPECT_TRUE (clip (*processor, side));
    }

    // A finite sample whose square overflows float is clamped, not infinite.
    auto huge = constantBlock ({ 1e30f, 1e30f });
    // 1e30 squared is 1e60, far beyond float's maximum of about 3.4e38.
    process (*processor, huge);
    EXPECT_TRUE (std::isfinite (sum (*processor, 0)));
}
