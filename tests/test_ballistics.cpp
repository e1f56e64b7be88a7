#include "MeterBallistics.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
/** Ballistics fed directly through the processor's meter fields. */
struct BallisticsFixture : ::testing::Test
{
    ScopedAppDataFolder appData;
    std::unique_ptr<KelvoAudioProcessor> processor = makeProcessor();
    MeterBallistics ballistics;

    BallisticsFixture() { ballistics.setNominal (-18.0f); }

    /** One block at an RMS level of `rms` on both sides, then one tick. */
    void tickWithLevel (float rms, float rise = 3, float decay = 5, float stereo = 0, bool over = false)
    {
        processor->sumSquares[0] = rms * rms;
        processor->sumSquares[1] = rms * rms;
        processor->blockCount = 1;
        processor->clipFlag[0] = over;
        processor->clipFlag[1] = over;
        ballistics.ballisticsStep (*processor, rise, decay, stereo);
    }

    void idleTick (float stereo = 0) { ballistics.ballisticsStep (*processor, 3, 5, stereo); }

    /** Ticks until the left needle passes 0.9, driven to full scale. */
    int ticksToPassNinety (float rise)
    {
        for (int tick = 1; tick <= 100; ++tick)
        {
            tickWithLevel (1.0f, rise);
            if (ballistics.needle[0] > 0.9f)
                return tick;
        }
        return -1;
    }
};
} // namespace

TEST_F (BallisticsFixture, GainMakesNominalFullScale)
{
    EXPECT_NEAR (ballistics.gain, 7.943f, 0.001f);
    ballistics.setNominal (-12.0f);
    EXPECT_NEAR (ballistics.gain, 3.981f, 0.001f);
}

TEST_F (BallisticsFixture, RiseFromRestAtSpeedThree)
{
    // 0.1259 is 10^(-18/20): the level that is full scale at nominal -18.
    const float expected[] = { 0.074f, 0.224f, 0.385f, 0.531f, 0.651f, 0.745f };

    for (float value : expected)
    {
        tickWithLevel (0.12589f);
        EXPECT_NEAR (ballistics.needle[0], value, 0.0005f);
    }

    EXPECT_EQ (ballistics.needle[1], 0.0f); // mono: the right needle stays
}

TEST_F (BallisticsFixture, TicksToPassNinetyPercent)
{
    const std::pair<float, int> cases[] = { { 1.0f, 3 }, { 3.0f, 9 }, { 10.0f, 30 } };

    for (const auto& [rise, ticks] : cases)
    {
        ballistics = MeterBallistics();
        ballistics.setNominal (-18.0f);
        EXPECT_EQ (ticksToPassNinety (rise), ticks) << "rise " << rise;
    }
}

TEST_F (BallisticsFixture, LoudInputIsClampedToFullScale)
{
    for (int i = 0; i < 200; ++i)
        tickWithLevel (0.7f, 3, 5, 1);

    EXPECT_FLOAT_EQ (ballistics.needle[0], 1.0f);
    EXPECT_FLOAT_EQ (ballistics.needle[1], 1.0f);
}

TEST_F (BallisticsFixture, LampCycleForOneOver)
{
    tickWithLevel (0.1f, 3, 5, 0, true);
    const float rising[] = { 0.651f, 0.940f, 0.991f, 0.9989f };
    EXPECT_NEAR (ballistics.lamp[0], rising[0], 0.001f);
    EXPECT_NEAR (ballistics.lamp[1], rising[0], 0.001f);

    for (int i = 1; i < 4; ++i)
    {
        tickWithLevel (0.1f);
        EXPECT_NEAR (ballistics.lamp[0], rising[i], 0.0005f);
    }

    tickWithLevel (0.1f);
    EXPECT_GE (ballistics.lamp[0], 0.999f);
    EXPECT_EQ (ballistics.lampHold[0], 1);
    EXPECT_TRUE (ballistics.lampFlag[0]);

    tickWithLevel (0.1f);
    EXPECT_EQ (ballistics.lampHold[0], 0);
    EXPECT_FALSE (ballistics.lampFlag[0]);

    const float fading[] = { 0.349f, 0.060f, 0.0086f };

    for (float value : fading)
    {
        tickWithLevel (0.1f);
        EXPECT_NEAR (ballistics.lamp[0], value, 0.001f);
    }
}

TEST_F (BallisticsFixture, SteadyOversKeepTheLampLit)
{
    for (int i = 0; i < 30; ++i)
        tickWithLevel (0.1f, 3, 5, 0, true);

    EXPECT_GT (ballistics.lamp[0], 0.9f);
}

TEST_F (BallisticsFixture, SixIdleTicksKeepTheLevelTheSeventhDropsIt)
{
    tickWithLevel (0.1f);

    for (int i = 1; i <= 6; ++i)
    {
        idleTick();
        EXPECT_FLOAT_EQ (ballistics.rmsLevel[0], 0.1f) << "idle tick " << i;
    }

    idleTick();
    EXPECT_EQ (ballistics.rmsLevel[0], 0.0f);
    EXPECT_EQ (ballistics.rmsLevel[1], 0.0f);
}

TEST_F (BallisticsFixture, MorphFollowsStereoOverFiftyThreeTicks)
{
    for (int tick = 1; tick <= 53; ++tick)
    {
        idleTick (1.0f);

        if (tick == 1)
        {
            EXPECT_NEAR (ballistics.morph, 0.021f, 0.0005f);
        }
        else
        {
            EXPECT_GT (ballistics.previousMorph, 0.0001f) << tick;
            EXPECT_LT (ballistics.previousMorph, 0.9999f) << tick;
        }

        if (tick == 52)
        {
            EXPECT_LT (ballistics.morph, 0.9999f);
        }
    }

    EXPECT_GE (ballistics.morph, 0.9999f);
}

TEST_F (BallisticsFixture, NaNBlockDoesNotFreezeTheNeedle)
{
    processor->prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;

    buffer.clear();
    buffer.setSample (0, 5, std::numeric_limits<float>::quiet_NaN());
    processor->processBlock (buffer, midi);
    ballistics.ballisticsStep (*processor, 3, 5, 0);
    EXPECT_TRUE (std::isfinite (ballistics.needle[0].load()));

    for (int i = 0; i < 60; ++i)
    {
        juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 0.05f, 64);
        juce::FloatVectorOperations::fill (buffer.getWritePointer (1), 0.05f, 64);
        processor->processBlock (buffer, midi);
        ballistics.ballisticsStep (*processor, 3, 5, 0);
    }

    EXPECT_NEAR (ballistics.rmsLevel[0], 0.05f, 1e-5f);
    EXPECT_NEAR (ballistics.needle[0], 0.05f * ballistics.gain, 0.01f);
}

TEST_F (BallisticsFixture, FallingLevelsFollowTheDecaySpeedAlone)
{
    // From a settled needle, a silent tick moves it by the decay time's step:
    // the rise speed plays no part once the level is below the needle.
    for (float decay : { 1.0f, 5.0f, 10.0f })
    {
        for (float rise : { 1.0f, 10.0f })
        {
            MeterBallistics b;
            b.setNominal (-18.0f);
            b.needle[0] = 0.8f;
            processor->sumSquares[0] = 0.0f;
            processor->sumSquares[1] = 0.0f;
            processor->blockCount = 1;
            b.ballisticsStep (*processor, rise, decay, 0.0f);

            float velocity = 0.0f;
            const float expected = smoothDamp (0.8f, 0.0f, velocity, decay * MeterBallistics::speedScale);
            EXPECT_FLOAT_EQ (b.needle[0], expected) << "decay " << decay << ", rise " << rise;
            EXPECT_LT (b.needle[0], 0.8f);
        }
    }
}

TEST_F (BallisticsFixture, TheRightNeedleRestsWhileStereoIsOff)
{
    // A right-channel level reaches the right needle only in stereo.
    for (int i = 0; i < 10; ++i)
        tickWithLevel (0.1f, 3, 5, 0.0f);

    EXPECT_GT (ballistics.needle[0], 0.5f);
    EXPECT_EQ (ballistics.needle[1], 0.0f);

    tickWithLevel (0.1f, 3, 5, 1.0f);
    EXPECT_GT (ballistics.needle[1], 0.0f);
}

TEST_F (BallisticsFixture, AWindowOpenedAfterDaysShowsTheLatestLevel)
{
    // While no window takes the meter fields, the audio thread goes on adding
    // to them. Days later the counter would pass int's limit and the float
    // sums lose their precision: the first tick must still show the audio.
    processor->prepareToPlay (48000.0, 64);
    const float level = 0.05f; // the level of the block played now, on both channels
    constexpr int restart = KelvoAudioProcessor::maximumBlocks;

    struct Case
    {
        const char* what;
        int blocks;
        float sum;
    };

    const Case cases[] = {
        { "counter at int's limit", std::numeric_limits<int>::max(), 1.0e6f },
        { "counter at the restart, a huge sum", restart, 1.0e30f },
        { "counter one short of the restart, the same level all along", restart - 1, static_cast<float> (restart - 1) * level * level },
    };

    for (const auto& c : cases)
    {
        MeterBallistics b;
        processor->blockCount = c.blocks;
        processor->sumSquares[0] = c.sum;
        processor->sumSquares[1] = c.sum;

        auto buffer = juce::AudioBuffer<float> (2, 64);
        juce::FloatVectorOperations::fill (buffer.getWritePointer (0), level, 64);
        juce::FloatVectorOperations::fill (buffer.getWritePointer (1), level, 64);
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
        b.ballisticsStep (*processor, 3, 5, 0);

        EXPECT_NEAR (b.rmsLevel[0], level, 1e-5f) << c.what;
        EXPECT_EQ (processor->blockCount.load(), 0) << c.what;
    }
}

TEST (SmoothDamp, NeverPassesTheTarget)
{
    float velocity = 0.0f;
    float value = 0.0f;

    for (int i = 0; i < 200; ++i)
    {
        value = smoothDamp (value, 1.0f, velocity, 0.05f);
        ASSERT_LE (value, 1.0f);
    }

    // A step that would cross lands exactly, with no velocity left.
    velocity = 50.0f;
    EXPECT_EQ (smoothDamp (0.9f, 1.0f, velocity, 0.5f), 1.0f);
    EXPECT_EQ (velocity, 0.0f);

    // A zero smoothing time is treated as 0.1 ms, not a division by zero.
    velocity = 0.0f;
    EXPECT_TRUE (std::isfinite (smoothDamp (0.0f, 1.0f, velocity, 0.0f)));
}
