// processBlock beside the two floors it cannot beat: the arithmetic it must do
// (squares summed in sample order in float, plus the over test) and a plain
// read of every sample. Prints ns per sample and the ratios at the end.

#include "KelvoAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <map>

namespace
{
// Both the test buffers and the item counts use this, so a sample means one channel's value: a
// block of 64 counts as 128 samples.
constexpr int numChannels = 2;

// Values lie within -0.8 to 0.8, short of the 0.999 over threshold, so the over test runs on every
// sample but is never true. One generator fills the channels in turn, so they hold different
// samples.
juce::AudioBuffer<float> testBlock (int numSamples)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    juce::Random random (1234); // fixed seed: the same samples every run

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, random.nextFloat() * 1.6f - 0.8f);

    return buffer;
}

void setItems (benchmark::State& state, int numSamples)
{
    state.SetItemsProcessed (state.iterations() * numSamples * numChannels);
    // Iteration-invariant rate multiplies by the iterations and divides by the time; inverting
    // that leaves seconds per sample, despite the counter's name. For 512-sample blocks taking
    // 2.048 us each, 1024 samples give 2e-9, which Collector scales to 2 ns.
    state.counters["ns/sample"] = benchmark::Counter (static_cast<double> (numSamples * numChannels),
                                                      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void processBlock (benchmark::State& state)
{
    const auto numSamples = static_cast<int> (state.range (0));
    KelvoAudioProcessor processor;
    processor.parameterState.getParameter ("stereo")->setValueNotifyingHost (1.0f);
    processor.prepareToPlay (48000.0, numSamples);
    auto buffer = testBlock (numSamples);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        processor.processBlock (buffer, midi);
        // Makes the compiler assume memory was read and changed, so work is neither dropped nor
        // carried over between iterations.
        benchmark::ClobberMemory();
    }

    setItems (state, numSamples);
}

void arithmeticFloor (benchmark::State& state)
{
    const auto numSamples = static_cast<int> (state.range (0));
    auto buffer = testBlock (numSamples);

    for (auto _ : state)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            const float* samples = buffer.getReadPointer (c);
            float sum = 0.0f;
            bool over = false;

            for (int i = 0; i < numSamples; ++i)
            {
                // Float addition is not associative, so under strict floating-point rules these
                // additions stay in sample order and each waits for the one before.
                sum += samples[i] * samples[i];
                // Accumulated without a branch or early exit, so the cost does not depend on the
                // sample values.
                over |= std::abs (static_cast<double> (samples[i])) >= 0.999;
            }

            benchmark::DoNotOptimize (sum);
            benchmark::DoNotOptimize (over);
        }
        benchmark::ClobberMemory();
    }

    setItems (state, numSamples);
}

void memoryFloor (benchmark::State& state)
{
    const auto numSamples = static_cast<int> (state.range (0));
    auto buffer = testBlock (numSamples);

    for (auto _ : state)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            const float* samples = buffer.getReadPointer (c);
            std::uint32_t bits = 0;

            for (int i = 0; i < numSamples; ++i)
            {
                std::uint32_t word;
                // Copies the float's bits into an integer without breaking aliasing rules. OR,
                // unlike the float sum, may be regrouped freely, so the compiler can read many
                // samples at once.
                std::memcpy (&word, samples + i, sizeof (word));
                bits |= word;
            }

            // Without a use of the result the whole read loop could be removed.
            benchmark::DoNotOptimize (bits);
        }
        benchmark::ClobberMemory();
    }

    setItems (state, numSamples);
}

// Block sizes: a small host buffer, a common one, and a large offline one.
BENCHMARK (processBlock)->Arg (64)->Arg (512)->Arg (4096);
// Runs are named function/size, such as arithmeticFloor/512; main looks them up by that name, so
// these sizes and its list must agree.
BENCHMARK (arithmeticFloor)->Arg (64)->Arg (512)->Arg (4096);
BENCHMARK (memoryFloor)->Arg (64)->Arg (512)->Arg (4096);

/** Keeps ns per sample of every run for the summary table. */
class Collector : public benchmark::ConsoleReporter
{
public:
    // Prints the usual console lines first, then records plain runs only, not aggregates such as a
    // mean over repetitions. A repeated name overwrites its earlier value, so the last repetition
    // counts.
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);

        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && run.counters.count ("ns/sample") > 0)
                nsPerSample[run.run_name.str()] = run.counters.at ("ns/sample").value * 1e9;
    }

    std::map<std::string, double> nsPerSample;
};
} // namespace

int main (int argc, char** argv)
{
    // The processor opens its settings file: keep the user's own out of reach.
    const auto appData = juce::File::createTempFile ("kelvo-bench");
    // createTempFile only picks an unused name; the folder has to be made here.
    appData.createDirectory();
    setenv ("XDG_CONFIG_HOME", appData.getFullPathName().toRawUTF8(), 1);

    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks (&collector);

    std::cout << "\nns per sample      processBlock  arithmetic  memory   vs arithmetic  vs memory\n";

    for (const char* size : { "64", "512", "4096" })
    {
        // A name that never ran, for instance one left out by a benchmark filter, is inserted by
        // operator[] as 0.
        const auto get = [&] (const char* name) { return collector.nsPerSample[std::string (name) + "/" + size]; };
        const auto process = get ("processBlock"), arithmetic = get ("arithmeticFloor"), memory = get ("memoryFloor");

        // Skips a size unless all three figures exist, which also keeps zero out of the divisions
        // below.
        if (process <= 0.0 || arithmetic <= 0.0 || memory <= 0.0)
            continue;

        std::printf ("%-6s samples  %12.3f  %10.3f  %6.3f   %12.2fx  %8.2fx\n",
                     size, process, arithmetic, memory, process / arithmetic, process / memory);
    }

    benchmark::Shutdown();
    appData.deleteRecursively();
    return 0;
}
