// Fuzz target: the values of the per-user settings file, which a user may have
// edited by hand. The input's lines are the values of "UIScale", "nominal",
// "damping", "decay" and "stereo", in that order; fewer lines leave the later
// keys out. The file is written the way JUCE writes it, then a processor opens it.
// Properties: no crash and no undefined behaviour; the window scale is either
// "not chosen" (-1) or a usable scale; after a program change every parameter
// is in range; state saving and block processing still work.

#include "FuzzSupport.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const char* const keys[] = { "UIScale", "nominal", "damping", "decay", "stereo" };

    const auto settingsFile = fuzzAppDataFolder().getChildFile ("Kelvo").getChildFile ("KelvoMeter.settings");
    settingsFile.deleteFile();

    // JUCE writes and parses the file as UTF-8 text; its strings require valid UTF-8.
    const auto* bytes = reinterpret_cast<const char*> (data);
    const auto length = (int) strnlen (bytes, std::min (size, (size_t) 4096)); // up to a zero byte, as C text ends

    if (! juce::CharPointer_UTF8::isValidString (bytes, length))
        return 0;

    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        juce::PropertiesFile file (settingsFile, options);
        juce::StringArray lines;
        lines.addTokens (juce::String::fromUTF8 (bytes, length), "\n", {});

        for (int i = 0; i < juce::jmin (lines.size(), (int) std::size (keys)); ++i)
            file.setValue (keys[i], lines[i]);

        FUZZ_CHECK (file.saveIfNeeded());
    }

    auto processor = makeFuzzProcessor();
    // boundedUIScale's range: half size to four times.
    FUZZ_CHECK (processor->uiScale == -1.0 || (processor->uiScale >= 0.5 && processor->uiScale <= 4.0));

    // A program change pushes slot 3 (which holds the saved defaults) to the parameters.
    processor->setCurrentProgram (3);
    FUZZ_CHECK (parametersInRange (*processor));
    processOneBlock (*processor, 1.0f);

    juce::MemoryBlock state;
    processor->getStateInformation (state);
    FUZZ_CHECK (state.getSize() > 0);
    return 0;
}
