#include "brimwork_dsp.h"
#include "brimwork_platform.h"

#include <cmath>
#include <locale>
#include <sstream>

namespace
{
// Window scales outside this range make unusable windows: half size is the
// smallest that still reads, four times fills a 4K screen with the meter.
constexpr double minimumUIScale = 0.5;
constexpr double maximumUIScale = 4.0;

// Pending changes are written this long after the last one.
constexpr int millisecondsBeforeSaving = 3000;
} // namespace

brimwork_dsp::brimwork_dsp (const BusesProperties& buses, const juce::String& settingsFileNameIn)
    : juce::AudioProcessor (buses)
    , settingsFileName (settingsFileNameIn)
{
}

brimwork_dsp::~brimwork_dsp() = default;

void brimwork_dsp::initSettingsFile()
{
    juce::PropertiesFile::Options options;
    options.applicationName = settingsFileName;
    options.filenameSuffix = ".settings";
    options.folderName = brimwork::userAppDataFolder().getChildFile (getName()).getFullPathName();
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = millisecondsBeforeSaving;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;

    appProperties.setStorageParameters (options);

    if (auto* settings = appProperties.getUserSettings(); settings->containsKey (uiScaleKey))
        uiScale = boundedUIScale (settingsNumber (uiScaleKey));
}

double brimwork_dsp::settingsNumber (const juce::String& key)
{
    // Read with the C++ stream in the classic locale rather than JUCE's own
    // reader, which overflows an int on huge exponents ("1e3803805533").
    // Like it, text that is no number reads 0; a number beyond double's range
    // reads as the largest double of its sign.
    std::istringstream in (appProperties.getUserSettings()->getValue (key).toStdString());
    in.imbue (std::locale::classic());
    double value = 0.0;
    in >> value;
    return value;
}

double brimwork_dsp::boundedUIScale (double scale) noexcept
{
    if (! std::isfinite (scale) || scale <= 0.0)
        return -1.0;

    return juce::jlimit (minimumUIScale, maximumUIScale, scale);
}

void brimwork_dsp::setUIScale (double scale)
{
    const auto bounded = boundedUIScale (scale);

    if (bounded < 0.0)
        return;

    uiScale = bounded;
    juce::NamedValueSet values;
    values.set (uiScaleKey, bounded);
    storeSettings (values);
}

void brimwork_dsp::storeSettings (const juce::NamedValueSet& values)
{
    auto* settings = appProperties.getUserSettings();

    // Each PropertiesFile writes its whole copy: take in what others wrote
    // (reload merges the file into the copy), then put ours on top.
    settings->reload();

    for (const auto& value : values)
        unsavedSettings.set (value.name, value.value);

    for (const auto& value : unsavedSettings)
        settings->setValue (value.name.toString(), value.value);

    if (settings->save())
        unsavedSettings.clear();
}

void brimwork_dsp::logMessage (const juce::String& message)
{
    const auto now = juce::Time::getCurrentTime();
    const auto line = juce::String (now.getHours()) + ":"
                      + juce::String (now.getMinutes()).paddedLeft ('0', 2) + ":"
                      + juce::String (now.getSeconds()).paddedLeft ('0', 2) + " " + message;

    logLines[(size_t) logHead] = line;
    logHead = (logHead + 1) % logLength;

    std::ostringstream text;

    for (int i = 0; i < logLength; ++i)
    {
        if (i > 0)
            text << "\n";

        text << logLines[(size_t) ((logHead + i) % logLength)].toStdString();
    }

    const auto bytes = text.str();
    const auto built = juce::String::fromUTF8 (bytes.data(), (int) bytes.size());

    const std::lock_guard<std::mutex> lock (logMutex);
    logText = built;
}

juce::String brimwork_dsp::getLogText() const
{
    const std::lock_guard<std::mutex> lock (logMutex);
    return logText;
}

void brimwork_dsp::addParameterListener (const juce::String& id)
{
    apvts->addParameterListener (id, this);
    listenedParameterIds.push_back (id);
}

void brimwork_dsp::removeParameterListeners()
{
    for (const auto& id : listenedParameterIds)
        if (apvts->getParameter (id) != nullptr)
            apvts->removeParameterListener (id, this);
}
