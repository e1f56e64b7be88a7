// Fuzz target: the values of the per-user settings file, which a user may have
// edited by hand. The input's lines are the values of "UIScale", "nominal",
// "damping", "decay" and "stereo", in that order; fewer lines leave the later
// keys out. The file is written the way JUCE writes it, then a processor opens it.
// Properties: no crash and no undefined behaviour; the window scale is either
// "not chosen" (-1) or a usable scale; after a program change every parameter
// is in range; state saving and block processing still work.

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const char* const keys[] = { "UIScale", "nominal", "damping", "decay", "stereo" };

    const auto settingsFile = fuzzAppDataFolder().getChildFile ("Kelvo").getChildFile ("KelvoMeter.settings");
    settingsFile.deleteFile();

    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        juce::PropertiesFile file (settingsFile, options);
        juce::StringArray lines;
        lines.addTokens (juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) std::min (size, (size_t) 4096)), "\n", {});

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
