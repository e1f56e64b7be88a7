// The settings window as the meter window opens, places and restores it, end
// to end: the meter window comes from the processor's createEditor() and is on
// the desktop; presses on it are synthesised juce::MouseEvents handed to its
// mouseDown. Both windows' ticks are stepped by hand.

#include "GLTestWindow.h"
#include "KelvoAudioProcessorEditor.h"
#include "KelvoAudioProcessorSettings.h"

#include <gtest/gtest.h>

namespace
{
struct SettingsPlacing : ::testing::Test
{
    void SetUp() override { SKIP_WITHOUT_DISPLAY(); }

    std::unique_ptr<KelvoAudioProcessorEditor> openMeterWindow()
    {
        std::unique_ptr<KelvoAudioProcessorEditor> editor (dynamic_cast<KelvoAudioProcessorEditor*> (processor->createEditor()));
        editor->stopTimer();
        editor->setTopLeftPosition (80, 70);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        editor->timerCallback(); // the first tick gives it its size
        return editor;
    }

    /** A press anywhere on the meter window. */
    static void pressOn (KelvoAudioProcessorEditor& editor)
    {
        const juce::Point<float> at { 50.0f, 40.0f };
        const auto now = juce::Time::getCurrentTime();
        editor.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &editor, &editor, now, at, now, 1, false));
    }

    /** The settings window, after its own timer was stopped. */
    KelvoAudioProcessorSettings* settingsWindow()
    {
        if (auto* settings = processor->settingsWindow)
        {
            settings->stopTimer();
            return settings;
        }

        return nullptr;
    }

    ScopedAppDataFolder appData;
    std::unique_ptr<KelvoAudioProcessor> processor = makeProcessor();
};
} // namespace

TEST_F (SettingsPlacing, PressOpensItCentredFirstThenWhereTheUserLeftIt)
{
    auto editor = openMeterWindow();

    pressOn (*editor);
    auto* settings = settingsWindow();
    ASSERT_NE (settings, nullptr);
    EXPECT_EQ (settings->getName(), "Kelvo Settings");
    EXPECT_TRUE (settings->isAlwaysOnTop());
    EXPECT_TRUE (settings->isUsingNativeTitleBar());
    EXPECT_FALSE (settings->isResizable());
    EXPECT_EQ (settings->getDesktopWindowStyleFlags() & (juce::ComponentPeer::windowHasCloseButton | juce::ComponentPeer::windowHasMinimiseButton | juce::ComponentPeer::windowHasMaximiseButton),
               juce::ComponentPeer::windowHasCloseButton);
    EXPECT_EQ (settings->getWidth(), 200);
    EXPECT_EQ (settings->getHeight(), 174);

    editor->timerCallback();
    const auto centre = editor->getScreenBounds().getCentre();
    EXPECT_LE (settings->getScreenBounds().getCentre().getDistanceFrom (centre), 1) << "centred on the meter window";
    EXPECT_EQ (processor->settingsX.load(), KelvoAudioProcessor::positionNotSet) << "placing is not a move by the user";

    // Tracking starts after 30 ticks; then the user moves it.
    for (int tick = 0; tick < 30; ++tick)
        settings->timerCallback();
    ASSERT_TRUE (settings->trackPosition);
    settings->setTopLeftPosition (300, 260);
    EXPECT_EQ (processor->settingsX.load(), settings->getScreenPosition().x);
    EXPECT_EQ (processor->settingsY.load(), settings->getScreenPosition().y);
    const juce::Point<int> stored { processor->settingsX.load(), processor->settingsY.load() };

    pressOn (*editor);
    EXPECT_EQ (processor->settingsWindow, nullptr);
    pressOn (*editor);
    settings = settingsWindow();
    ASSERT_NE (settings, nullptr);
    editor->timerCallback();
    EXPECT_EQ (settings->getScreenPosition(), stored);

    // Its own close button deletes it; the meter window notes it on its next tick.
    settings->closeButtonPressed();
    EXPECT_EQ (processor->settingsWindow, nullptr);
    editor->timerCallback();
    EXPECT_FALSE (processor->settingsOpen.load());
}

TEST_F (SettingsPlacing, MovesInTheFirst30TicksAreNotStored)
{
    auto editor = openMeterWindow();
    pressOn (*editor);
    auto* settings = settingsWindow();
    ASSERT_NE (settings, nullptr);
    editor->timerCallback(); // places it

    for (int tick = 1; tick < 30; ++tick)
        settings->timerCallback();

    settings->setTopLeftPosition (310, 270);
    EXPECT_FALSE (settings->trackPosition);
    EXPECT_EQ (processor->settingsX.load(), KelvoAudioProcessor::positionNotSet);
    EXPECT_EQ (processor->settingsY.load(), KelvoAudioProcessor::positionNotSet);

    settings->timerCallback(); // the 30th
    settings->setTopLeftPosition (320, 280);
    EXPECT_EQ (processor->settingsX.load(), settings->getScreenPosition().x);
}

TEST_F (SettingsPlacing, MeterWindowClosedWithItOpenReopensItOnTheFirstTickAndPlacesItOnTheSecond)
{
    processor->settingsX = 340;
    processor->settingsY = 230;

    auto editor = openMeterWindow();
    pressOn (*editor);
    editor->timerCallback();
    ASSERT_NE (settingsWindow(), nullptr);
    editor.reset();
    EXPECT_EQ (processor->settingsWindow, nullptr) << "closed with the meter window";

    // A new meter window, ticked by hand from its first tick on.
    editor.reset (dynamic_cast<KelvoAudioProcessorEditor*> (processor->createEditor()));
    editor->stopTimer();
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible (true);

    editor->timerCallback();
    auto* settings = settingsWindow();
    ASSERT_NE (settings, nullptr);
    EXPECT_TRUE (editor->placeSettingsPending);
    EXPECT_NE (settings->getScreenPosition(), juce::Point<int> (340, 230)) << "not placed yet";

    editor->timerCallback();
    EXPECT_FALSE (editor->placeSettingsPending);
    EXPECT_EQ (settings->getScreenPosition(), juce::Point<int> (340, 230));
}
