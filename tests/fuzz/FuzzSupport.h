#pragma once

// Shared by the fuzz targets: a private settings folder for the whole run and
// a check that reports a broken property as a crash libFuzzer records.

#include "KelvoAudioProcessor.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>

/** libFuzzer's entry point, defined by each target. */
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

/** Ends the run with a message when a property does not hold: libFuzzer keeps
    the input that got here as a crash file. */
#define FUZZ_CHECK(condition)                                                          \
    do                                                                                 \
    {                                                                                  \
        if (! (condition))                                                             \
        {                                                                              \
            std::fprintf (stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                              \
        }                                                                              \
    } while (false)

/** Points XDG_CONFIG_HOME at a fresh temporary folder, once per process, so the
    processor's settings file never touches the real user's; removed at exit. */
inline juce::File fuzzAppDataFolder()
{
    static const struct Folder
    {
        Folder()
        {
            file.createDirectory();
            setenv ("XDG_CONFIG_HOME", file.getFullPathName().toRawUTF8(), 1);
        }
        ~Folder() { file.deleteRecursively(); }
        juce::File file = juce::File::createTempFile ("kelvo-fuzz");
    } folder;

    return folder.file;
}

inline std::unique_ptr<KelvoAudioProcessor> makeFuzzProcessor()
{
    fuzzAppDataFolder();
    return std::unique_ptr<KelvoAudioProcessor> (dynamic_cast<KelvoAudioProcessor*> (createPluginFilter()));
}

/** True when every parameter holds a finite value inside its range. */
inline bool parametersInRange (KelvoAudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        const auto value = parameter->getValue();

        if (! (value >= 0.0f && value <= 1.0f))
            return false;
    }

    return true;
}

/** True when every slot holds values its parameters can take (finite, in
    range), and the current slot holds the parameters' values. */
inline bool slotsInRange (KelvoAudioProcessor& processor)
{
    for (const auto& preset : processor.presets)
        for (size_t i = 0; i < KelvoParameters::count; ++i)
            if (! (KelvoParameters::declarations[i].sanitise (preset.values[i]) == preset.values[i].load()))
                return false;

    const auto& current = processor.presets[(size_t) processor.getCurrentProgram()];

    for (size_t i = 0; i < KelvoParameters::count; ++i)
    {
        auto* parameter = processor.parameterState.getParameter (KelvoParameters::declarations[i].id);

        if (current.values[i].load() != parameter->convertFrom0to1 (parameter->getValue()))
            return false;
    }

    return true;
}

/** One block of a steady signal through processBlock, as a host would send. */
inline void processOneBlock (KelvoAudioProcessor& processor, float level)
{
    // A small block size that hosts use; the value does not matter to the checks.
    constexpr int samples = 64;
    juce::AudioBuffer<float> buffer (2, samples);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, (i % 2 == 0 ? level : -level));

    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}
