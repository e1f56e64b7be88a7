// kelvo_settings_probe.exe: a console program for the Windows smoke test. It
// builds the real processor, stores a window scale through it exactly as a
// meter window does (setUIScale), saves, and prints the application-data
// folder the platform layer found and the settings file the processor used.
//
//   kelvo_settings_probe.exe SCALE
//
// Exit status 0 when the file was written.

#include "KelvoAudioProcessor.h"
#include "brimwork_platform.h"

#include <juce_events/juce_events.h>

#include <cstdio>

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: kelvo_settings_probe SCALE\n");
        return 2;
    }

    // The settings file saves through a timer, which needs a message manager.
    juce::ScopedJuceInitialiser_GUI juce;

    std::printf ("appdata=%s\n", brimwork::userAppDataFolder().getFullPathName().toRawUTF8());

    KelvoAudioProcessor processor;
    processor.setUIScale (juce::String (argv[1]).getDoubleValue());

    auto* settings = processor.appProperties.getUserSettings();
    std::printf ("settings=%s\n", settings->getFile().getFullPathName().toRawUTF8());
    std::fflush (stdout);

    return settings->saveIfNeeded() ? 0 : 1;
}
