// Saved state of KelvoAudioProcessor: a line-based UTF-8 text, version 3,
// with the older layouts 2 and 1 still read.

#include "KelvoAudioProcessor.h"
#include "StateLineReader.h"

#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>

void KelvoAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    std::ostringstream out;
    out.imbue (std::locale::classic());

    out << stateVersion << "\n"
        << editorHeight.load() << "\n"
        << settingsX.load() << "\n"
        << settingsY.load() << "\n"
        << (settingsOpen.load() ? 1 : 0) << "\n"
        << currentPreset.load() << "\n";

    for (int p = 0; p < getNumPrograms(); ++p)
    {
        const auto& preset = presets[(size_t) p];
        out << preset.name.toStdString() << "\n";

        for (int j = 0; j < numParameters; ++j)
            out << preset.values[(size_t) j].load() << "\n";
    }

    // The text's own bytes and one zero byte (what writeString stores for
    // well-formed text, without trusting a byte count of the string's).
    const auto bytes = out.str();
    juce::MemoryOutputStream stream (destData, false);
    stream.write (bytes.data(), bytes.size());
    stream.writeByte (0);
}

void KelvoAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Decoded and encoded again: non-shortest or broken UTF-8 from a host
    // becomes well-formed text, which keeps every line of it.
    const auto text = juce::String (juce::String::createStringFromData (data, sizeInBytes).toUTF32());

    try
    {
        readState (text.toStdString());
    }
    catch (const std::exception& e)
    {
        logMessage ("Error loading saved data: " + juce::String (e.what()));
    }
    catch (...)
    {
        logMessage ("Error loading saved data");
    }

    pushPresetToParameters (currentPreset);
}

namespace
{
/** A slot value from the next line, made one the parameter can hold: a state
    from elsewhere may carry any number ("nan", "1e30", 99 for a switch). */
float readValue (StateLineReader& lines, size_t parameter)
{
    return KelvoParameters::declarations[parameter].sanitise (lines.nextFloat());
}
} // namespace

void KelvoAudioProcessor::readState (const std::string& text)
{
    StateLineReader lines (text);
    const int version = lines.nextInt();

    // Version 2 had no decay speed: it follows the rise speed.
    using KelvoParameters::decay;
    using KelvoParameters::rise;

    if (version >= 2)
    {
        editorHeight = lines.nextInt();

        if (version >= 3)
        {
            settingsX = lines.nextInt();
            settingsY = lines.nextInt();
            settingsOpen = static_cast<double> (lines.nextInt()) > 0.5;
        }

        const int index = lines.nextInt();

        if (! isValidProgram (index))
            throw std::out_of_range ("program index out of range");

        currentPreset = index;

        for (int p = 0; p < getNumPrograms(); ++p)
        {
            auto& preset = presets[(size_t) p];
            const auto& name = lines.next();
            preset.name = juce::String::fromUTF8 (name.data(), static_cast<int> (name.size()));

            for (size_t j = 0; j < (size_t) numParameters; ++j)
                preset.values[j] = (version < 3 && j == decay) ? preset.values[rise].load() : readValue (lines, j);
        }
    }
    else
    {
        auto& preset = presets[(size_t) currentPreset.load()];

        for (size_t j = 0; j < KelvoParameters::count; ++j)
            preset.values[j] = (j == decay) ? preset.values[rise].load() : readValue (lines, j);

        editorHeight = lines.nextInt();
    }
}
