#pragma once

#include "KelvoAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <clocale>
#include <memory>
#include <string>

/** A fresh, empty application-data folder for the duration of a test: the
    processor's settings file goes there. */
class ScopedAppDataFolder
{
public:
    ScopedAppDataFolder()
        : folder (juce::File::createTempFile ("kelvo-appdata"))
        , previous (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {}))
    {
        folder.createDirectory();
        setenv ("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedAppDataFolder()
    {
        setenv ("XDG_CONFIG_HOME", previous.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    /** Where the processor keeps its settings inside this folder. */
    juce::File settingsFile() const { return folder.getChildFile ("Kelvo").getChildFile ("KelvoMeter.settings"); }

    /** Writes a settings file with these keys, as an earlier run would have. */
    void writeSettings (const juce::StringPairArray& values) const
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        juce::PropertiesFile file (settingsFile(), options);

        for (const auto& key : values.getAllKeys())
            file.setValue (key, values[key]);

        file.saveIfNeeded();
    }

    const juce::File folder;

private:
    const juce::String previous;
};

/** Sets the process's locale (LC_ALL) for the lifetime of the object, as a
    host that calls setlocale (LC_ALL, "") in a German session does. `active`
    tells whether the locale exists on this machine. */
class ScopedLocale
{
public:
    explicit ScopedLocale (const char* name)
        : previous (std::setlocale (LC_ALL, nullptr))
        , active (std::setlocale (LC_ALL, name) != nullptr)
    {
    }

    ~ScopedLocale() { std::setlocale (LC_ALL, previous.c_str()); }

    const std::string previous;
    const bool active;
};

/** Makes JUCEApplicationBase::isStandaloneApp() true, as inside the
    standalone application, for the lifetime of the object. */
class ScopedStandaloneApp
{
public:
    ScopedStandaloneApp() { juce::JUCEApplicationBase::createInstance = &create; }
    ~ScopedStandaloneApp() { juce::JUCEApplicationBase::createInstance = nullptr; }

private:
    static juce::JUCEApplicationBase* create() { return nullptr; }
};

/** The processor as a host gets it: through the plug-in factory. */
inline std::unique_ptr<KelvoAudioProcessor> makeProcessor()
{
    return std::unique_ptr<KelvoAudioProcessor> (dynamic_cast<KelvoAudioProcessor*> (createPluginFilter()));
}

/** A parameter's value in its own units. */
inline float parameterValue (KelvoAudioProcessor& processor, const juce::String& id)
{
    auto* parameter = processor.parameterState.getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}
