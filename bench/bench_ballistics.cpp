// The needle's step response at every Rise speed and Decay speed, measured on
// the real processor and ballistics as the meter window drives them: a tone
// played through processBlock in host-sized blocks, one ballisticsStep per
// tick's worth of audio, the parameters set through the processor's own
// parameters and read back from its current program slot (where the meter
// window's mirrors start from and what its listener keeps them at).
//
// Rise: silence, then a step to a steady tone at 0 VU. Decay: the tone at
// 0 VU until the needle has settled, then a step to silence. The step falls
// on a tick boundary; time 0 is the tick before the first one to see the new
// level. Each line gives the steady value, the crossing times (linear between
// the ticks around each crossing), the first tick at or past 99 % of the way,
// and the largest excursion beyond the steady value.
//
// Prints one line per measurement for bench/ballistics.sh, which makes the table:
//   tick <ms per tick>
//   zero_vu <needle value of the 0 VU mark>
//   rise <speed> <smoothing s> <steady> <ms to 99 %> <ticks to 99 %> <ms 10-90 %> <overshoot %>
//   decay <speed> <smoothing s> <steady> <ms to 1 %> <ticks to 1 %> <ms 90-10 %> <undershoot %>

#include "KelvoAudioProcessor.h"
#include "KelvoParameters.h"
#include "MeterBallistics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
/** One tick of the meter window's timer in samples: 1600 at 48 kHz is 33.33 ms
    (MeterBallistics::tickInterval), so real time and ticks advance together. */
constexpr int samplesPerTick = 1600;
/** Host blocks per tick. Equal blocks give the tick the same mean square
    whatever their number (the processor averages the blocks' mean squares). */
constexpr int blocksPerTick = 4;
constexpr int blockSize = samplesPerTick / blocksPerTick;
/** The tone: 33 whole cycles per tick, the nearest such frequency to the usual
    1 kHz test tone. Every tick then holds the same mean square, and the
    needle settles on one value instead of a ripple that follows the tone's
    phase at each tick (up to 0.21 % of the level at 1 kHz). */
constexpr double toneHz = 990.0;
/** 0 VU on Kelvo's scale: an RMS level 3 dB below Nominal (the face's 0 mark
    stands at needle value 10^(-3/20) = 0.7079, full scale 1.0 at Nominal). */
constexpr double zeroVuBelowNominalDb = 3.0;
/** Ticks on either side of a step (10 s): the slowest setting (0.5 s of
    smoothing) has long settled to within float rounding by then. */
constexpr int settleTicks = 300;
constexpr double pi = 3.14159265358979323846;

/** Sets a parameter as a host or the settings window does (normalised,
    notifying the host); the processor's listener keeps it in the slot. */
void setParameter (KelvoAudioProcessor& processor, KelvoParameters::Index index, float value)
{
    auto* parameter = processor.parameterState.getParameter (KelvoParameters::declaration (index).id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** One meter: a processor and the ballistics of its window. */
class Meter
{
public:
    Meter (float nominal, float rise, float decay)
    {
        processor.prepareToPlay (sampleRate, blockSize);
        setParameter (processor, KelvoParameters::nominal, nominal);
        setParameter (processor, KelvoParameters::rise, rise);
        setParameter (processor, KelvoParameters::decay, decay);

        // The window shows what the slot took: it must be what was asked for.
        const std::pair<KelvoParameters::Index, float> wanted[] = { { KelvoParameters::nominal, nominal }, { KelvoParameters::rise, rise }, { KelvoParameters::decay, decay } };

        for (const auto& [index, value] : wanted)
        {
            if (std::abs (slot()[index] - value) > 0.0f)
            {
                std::fprintf (stderr, "parameter %s holds %g, not %g\n", KelvoParameters::declaration (index).id, static_cast<double> (slot()[index]), static_cast<double> (value));
                std::exit (1);
            }
        }

        ballistics.setNominal (slot()[KelvoParameters::nominal]);
        // The tone's peak: RMS of 0 VU times the sine's crest factor sqrt (2).
        amplitude = std::sqrt (2.0) * std::pow (10.0, (static_cast<double> (nominal) - zeroVuBelowNominalDb) / 20.0);
    }

    /** One tick of audio (the tone or silence), then the window's tick;
        returns the needle. */
    float tick (bool tone)
    {
        for (int b = 0; b < blocksPerTick; ++b)
        {
            for (int i = 0; i < blockSize; ++i, ++sample)
            {
                const auto x = tone ? static_cast<float> (amplitude * std::sin (2.0 * pi * toneHz * static_cast<double> (sample) / sampleRate)) : 0.0f;
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
            }

            processor.processBlock (buffer, midi);
        }

        const auto& values = slot();
        ballistics.ballisticsStep (processor, values[KelvoParameters::rise], values[KelvoParameters::decay], values[KelvoParameters::stereo]);
        return ballistics.needle[0];
    }

    /** Needle values from the tick before the step (index 0) on. */
    std::vector<float> step (bool toneBefore, bool toneAfter)
    {
        std::vector<float> trace;

        for (int t = 0; t < settleTicks; ++t)
            trace.assign (1, tick (toneBefore));

        for (int t = 0; t < settleTicks; ++t)
            trace.push_back (tick (toneAfter));

        return trace;
    }

private:
    const Preset::Values& slot() const { return processor.presets[static_cast<size_t> (processor.currentPreset.load())].values; }

    KelvoAudioProcessor processor;
    MeterBallistics ballistics;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;
    double amplitude = 0.0;
    long sample = 0;
};

struct Crossing
{
    double ticks = -1.0; // linear between the ticks around it
    int firstTick = -1; // the first tick the needle shows at or past it
};

/** When `trace` first reaches `level` (from below if rising, from above if not). */
Crossing cross (const std::vector<float>& trace, double level, bool rising)
{
    for (size_t t = 1; t < trace.size(); ++t)
    {
        const auto before = static_cast<double> (trace[t - 1]), now = static_cast<double> (trace[t]);

        if (rising ? now >= level : now <= level)
            return { static_cast<double> (t - 1) + (level - before) / (now - before), static_cast<int> (t) };
    }

    return {};
}

void measure (const char* kind, int speed, const std::vector<float>& trace, double from, double to, double msPerTick)
{
    const bool rising = to > from;
    const auto at = [&] (double fraction)
    { return cross (trace, from + (to - from) * fraction, rising); };
    // 99 % of the way: IEC 60268-17's time for the VU meter's needle.
    const auto done = at (0.99);
    // 10 % and 90 % of the way: the usual rise and fall time.
    const auto tenth = at (0.1), ninetieth = at (0.9);

    if (done.firstTick < 0 || tenth.firstTick < 0 || ninetieth.firstTick < 0)
    {
        std::fprintf (stderr, "%s speed %d: the needle did not get 99 %% of the way in %d ticks\n", kind, speed, settleTicks);
        std::exit (1);
    }

    const auto steady = std::max (from, to);
    const auto [lowest, highest] = std::minmax_element (trace.begin() + 1, trace.end());
    const auto beyond = rising ? static_cast<double> (*highest) - to : to - static_cast<double> (*lowest);

    std::printf ("%s %d %.2f %.5f %.1f %d %.1f %.2f\n",
                 kind,
                 speed,
                 static_cast<double> (static_cast<float> (speed) * MeterBallistics::speedScale),
                 steady,
                 done.ticks * msPerTick,
                 done.firstTick,
                 (ninetieth.ticks - tenth.ticks) * msPerTick,
                 std::max (0.0, beyond) / steady * 100.0);
}
} // namespace

int main()
{
    // The processor opens its settings file: keep the user's own out of reach.
    const auto appData = juce::File::createTempFile ("kelvo-ballistics");
    appData.createDirectory();
    setenv ("XDG_CONFIG_HOME", appData.getFullPathName().toRawUTF8(), 1);

    {
        juce::ScopedJuceInitialiser_GUI juceRuntime;

        const auto msPerTick = 1000.0 * samplesPerTick / sampleRate;
        const auto nominal = KelvoParameters::declaration (KelvoParameters::nominal).defaultValue;
        const auto defaultRise = KelvoParameters::declaration (KelvoParameters::rise).defaultValue;
        const auto defaultDecay = KelvoParameters::declaration (KelvoParameters::decay).defaultValue;

        std::printf ("tick %.3f\n", msPerTick);
        std::printf ("zero_vu %.4f\n", std::pow (10.0, -zeroVuBelowNominalDb / 20.0));

        for (int speed = 1; speed <= 10; ++speed)
        {
            Meter meter (nominal, static_cast<float> (speed), defaultDecay);
            const auto trace = meter.step (false, true);
            measure ("rise", speed, trace, static_cast<double> (trace.front()), static_cast<double> (trace.back()), msPerTick);
        }

        for (int speed = 1; speed <= 10; ++speed)
        {
            Meter meter (nominal, defaultRise, static_cast<float> (speed));
            const auto trace = meter.step (true, false);
            measure ("decay", speed, trace, static_cast<double> (trace.front()), static_cast<double> (trace.back()), msPerTick);
        }
    }

    appData.deleteRecursively();
    return 0;
}
