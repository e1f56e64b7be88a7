#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST (SettingsFile, FirstRunHasNoScaleAndBuiltInDefaults)
{
    ScopedAppDataFolder appData;
    auto processor = makeProcessor();

    EXPECT_EQ (processor->uiScale, -1.0);
    EXPECT_EQ (processor->appProperties.getUserSettings()->getFile(), appData.settingsFile());
    EXPECT_FLOAT_EQ (processor->presets[7].values[0], -18.0f);
}

TEST (SettingsFile, SavedDefaultsReachEverySlotButNotTheParameters)
{
    ScopedAppDataFolder appData;
    juce::StringPairArray values;
    values.set ("decay", "7");
    values.set ("UIScale", "1.5");
    appData.writeSettings (values);

    auto processor = makeProcessor();

    EXPECT_EQ (processor->uiScale, 1.5);
    EXPECT_FLOAT_EQ (processor->parameterInfos[2].defaultValue, 7.0f);
    EXPECT_FLOAT_EQ (processor->parameterInfos[1].defaultValue, 3.0f);

    for (const auto& preset : processor->presets)
    {
        EXPECT_FLOAT_EQ (preset.values[2], 7.0f);
        EXPECT_FLOAT_EQ (preset.values[1], 3.0f);
    }

    // The parameter itself still reads its layout default until a state or
    // program change brings it in line.
    EXPECT_FLOAT_EQ (parameterValue (*processor, "decay"), 5.0f);
}

TEST (SettingsFile, SavedDefaultsBeyondFloatStayFinite)
{
    ScopedAppDataFolder appData;
    juce::StringPairArray values;
    values.set ("decay", "1e3803805533");
    values.set ("nominal", "-1e300");
    appData.writeSettings (values);

    auto processor = makeProcessor();
    EXPECT_TRUE (std::isfinite (processor->parameterInfos[2].defaultValue));
    EXPECT_GT (processor->parameterInfos[2].defaultValue, 1e38f);
    EXPECT_LT (processor->parameterInfos[0].defaultValue, -1e38f);

    // Pushed to the parameters, they land on the ends of the ranges.
    processor->setStateInformation (nullptr, 0);
    EXPECT_FLOAT_EQ (parameterValue (*processor, "decay"), 10.0f);
    EXPECT_FLOAT_EQ (parameterValue (*processor, "nominal"), -24.0f);
}

TEST (SettingsFile, KeysAreCaseSensitive)
{
    ScopedAppDataFolder appData;
    juce::StringPairArray values;
    values.set ("uiscale", "2");
    values.set ("Decay", "9");
    appData.writeSettings (values);

    auto processor = makeProcessor();

    EXPECT_EQ (processor->uiScale, -1.0);
    EXPECT_FLOAT_EQ (processor->parameterInfos[2].defaultValue, 5.0f);
}

TEST (SettingsFile, StoredScaleIsBounded)
{
    const std::pair<const char*, double> cases[] = {
        { "1.25", 1.25 },
        { "0", -1.0 },
        { "-2", -1.0 },
        { "abc", -1.0 },
        { "nan", -1.0 },
        { "inf", -1.0 },
        { "0.1", 0.5 },
        { "1e300", 4.0 },
        { "4", 4.0 },
        { "0.5", 0.5 },
    };

    for (const auto& [text, expected] : cases)
    {
        ScopedAppDataFolder appData;
        juce::StringPairArray values;
        values.set ("UIScale", text);
        appData.writeSettings (values);

        EXPECT_EQ (makeProcessor()->uiScale, expected) << text;
    }
}

TEST (SettingsFile, SetUIScaleIsWrittenWhenTheProcessorCloses)
{
    ScopedAppDataFolder appData;
    makeProcessor()->setUIScale (2.0);

    juce::PropertiesFile::Options options;
    juce::PropertiesFile file (appData.settingsFile(), options);
    EXPECT_EQ (file.getDoubleValue ("UIScale"), 2.0);
    EXPECT_EQ (makeProcessor()->uiScale, 2.0);

    // Nonsense from a caller does not replace a good scale.
    auto processor = makeProcessor();
    processor->setUIScale (std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ (processor->uiScale, 2.0);
}

// JUCE's standalone wrapper keeps its own settings file ("<name>.settings" in
// the application's folder on Windows); both sides writing must keep every key.
TEST (SettingsFile, StandaloneWrapperAndProcessorKeepEachOthersKeys)
{
    ScopedAppDataFolder appData;

    // Where the wrapper puts its file on Windows: <app data>/Kelvo/Kelvo.settings.
    juce::PropertiesFile::Options wrapperOptions;
    wrapperOptions.applicationName = "Kelvo";
    wrapperOptions.filenameSuffix = ".settings";
    wrapperOptions.folderName = appData.folder.getChildFile ("Kelvo").getFullPathName();
    wrapperOptions.storageFormat = juce::PropertiesFile::storeAsXML;

    {
        juce::PropertiesFile wrapper (wrapperOptions);
        auto processor = makeProcessor();

        processor->setUIScale (1.5);
        processor->appProperties.getUserSettings()->setValue ("decay", 8.0);
        wrapper.setValue ("audioSetup", "<DEVICESETUP/>");
        ASSERT_TRUE (wrapper.saveIfNeeded());
        ASSERT_TRUE (processor->appProperties.saveIfNeeded());
        wrapper.setValue ("filterState", "abc");
        ASSERT_TRUE (wrapper.saveIfNeeded());
    }

    juce::PropertiesFile wrapper (wrapperOptions);
    EXPECT_EQ (wrapper.getValue ("audioSetup"), "<DEVICESETUP/>");
    EXPECT_EQ (wrapper.getValue ("filterState"), "abc");

    auto processor = makeProcessor();
    EXPECT_EQ (processor->uiScale, 1.5);
    EXPECT_FLOAT_EQ (processor->parameterInfos[2].defaultValue, 8.0f);
}

TEST (SettingsFile, AFileThatCannotBeWrittenKeepsTheSettingsInMemory)
{
    // A folder where the settings file belongs: nothing can be written there,
    // as with a read-only home or a full disk (and unlike file permissions it
    // holds for root too).
    ScopedAppDataFolder appData;
    ASSERT_TRUE (appData.settingsFile().createDirectory());

    auto processor = makeProcessor();
    processor->setUIScale (1.5);
    juce::NamedValueSet defaults;
    defaults.set ("decay", 8.0);
    processor->storeSettings (defaults);

    EXPECT_EQ (processor->uiScale, 1.5);
    EXPECT_EQ (processor->settingsNumber ("UIScale"), 1.5);
    EXPECT_EQ (processor->settingsNumber ("decay"), 8.0);

    // Once the file can be written again, the next write saves all of it.
    ASSERT_TRUE (appData.settingsFile().deleteRecursively());
    defaults.set ("nominal", -12.0);
    processor->storeSettings (defaults);
    processor.reset();

    const auto next = makeProcessor();
    EXPECT_EQ (next->uiScale, 1.5);
    EXPECT_EQ (next->parameterInfos[KelvoParameters::decay].defaultValue, 8.0f);
    EXPECT_EQ (next->parameterInfos[KelvoParameters::nominal].defaultValue, -12.0f);
}
