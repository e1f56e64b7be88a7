// Mouse behaviour of the settings window, on the real window opened by a real
// meter window. Mouse events are synthesised: juce::MouseEvent objects made
// with the desktop's main mouse source and handed to the window's handlers,
// as JUCE's own dispatch would. Restoring the pointer after a slider drag
// moves the X server's real pointer.

#include "GLTestWindow.h"
#include "KelvoAudioProcessorEditor.h"
#include "KelvoAudioProcessorSettings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
using Point = juce::Point<float>;

/** Records what reaches one parameter: every value sent and the gestures. */
struct ParameterProbe : juce::AudioProcessorParameter::Listener
{
    // The probe registers itself here and unregisters in its destructor, so the parameter has to
    // outlive it. The tests keep probes as locals, which go before TearDown runs.
    explicit ParameterProbe (juce::AudioProcessorParameter& p)
        : parameter (p)
    {
        parameter.addListener (this);
    }

    ~ParameterProbe() override { parameter.removeListener (this); }

    // JUCE hands over the normalised value, so everything in sent is a share of the range from 0
    // to 1, not dB or seconds.
    void parameterValueChanged (int, float value) override { sent.push_back (value); }
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begun : ended); }

    // Before the first value arrives this gives -100, which is far outside 0 to 1, so a comparison
    // fails clearly when a drag sent nothing.
    float last() const { return sent.empty() ? -100.0f : sent.back(); }

    juce::AudioProcessorParameter& parameter;
    std::vector<float> sent;
    int begun = 0, ended = 0;
};

/** An undoable action that changes nothing: marks the current transaction. */
struct Marker : juce::UndoableAction
{
    // Has to return true: juce::UndoManager drops an action whose perform() fails, and the
    // transaction would then stay empty and unnamed.
    bool perform() override { return true; }
    bool undo() override { return true; }
};

// Opens a meter window and its settings window on a real display and plays the pointer by calling
// the mouse handlers directly. The helpers share downAt: move() sets it, press() goes through
// move(), and drag() and release() then report their distance from that point.
struct SettingsMouse : ::testing::Test
{
    void SetUp() override
    {
        // GoogleTest still calls TearDown after a skip in SetUp. The editor is null then, and
        // resetting a null pointer does nothing.
        SKIP_WITHOUT_DISPLAY();
        editor.reset (dynamic_cast<KelvoAudioProcessorEditor*> (processor->createEditor()));
        editor->setTopLeftPosition (60, 60);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        editor->toggleSettingsWindow();
        settings = processor->settingsWindow;
        ASSERT_NE (settings, nullptr);
        // Opening a window on X11 is asynchronous, so the message loop is pumped until the window
        // reports a render scale above zero. Without that, the tests would start on a window that
        // has not drawn yet.
        ASSERT_TRUE (pumpUntil ([&]
                                { return settings->getRenderScale() > 0.0f; }));
        settings->stopTimer(); // ticks are stepped by hand where they matter
    }

    void TearDown() override { editor.reset(); } // deletes the settings window first

    // Positions are relative to the settings window, which is both the event's component and its
    // originator. The last argument is JUCE's "was dragged" flag, true as soon as the position
    // differs from the press point. Press time and event time are the same moment, so no handler
    // sees a long press.
    juce::MouseEvent event (Point at, juce::ModifierKeys mods, int clicks = 1) const
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, settings, settings, now, downAt, now, clicks, at != downAt);
    }

    // Adds the left button to the given keys. Releases use it too, because JUCE's mouse-up events
    // still carry the button that was let go.
    static juce::ModifierKeys held (juce::ModifierKeys mods) { return mods.withFlags (juce::ModifierKeys::leftButtonModifier); }

    void move (Point at)
    {
        // Every move resets the press point, so an event sent right after it does not count as
        // dragged.
        downAt = at;
        settings->mouseMove (event (at, {}));
    }

    /** Moves there, then presses, as a pointer would. */
    void press (Point at, juce::ModifierKeys mods = {}, int clicks = 1)
    {
        move (at);
        settings->mouseDown (event (at, held (mods), clicks));
    }

    void drag (Point at, juce::ModifierKeys mods = {}) { settings->mouseDrag (event (at, held (mods))); }
    void release (Point at, juce::ModifierKeys mods = {}, int clicks = 1) { settings->mouseUp (event (at, held (mods), clicks)); }

    void click (Point at)
    {
        press (at);
        release (at);
    }

    /** The middle of a row's pill (rows are 24 pixels apart). */
    static Point row (int index) { return { 100.0f, 24.0f * (float) index + 12.0f }; }
    // The button takes the row directly after the last parameter, so its position follows the
    // number of mirrors.
    Point saveButton() const { return row (settings->numParameterMirrors); }
    Point logo() const { return { (float) settings->getWidth() * 0.5f, (float) settings->getHeight() - 25.0f }; }
    static Point nowhere() { return { 5.0f, 150.0f }; } // left of the logo, under the button

    // The id must name an existing parameter, since the pointer is dereferenced without a check.
    juce::RangedAudioParameter& parameter (const juce::String& id) { return *processor->parameterState.getParameter (id); }

    // Takes a share of the range from 0 to 1. Tests that think in dB convert with convertTo0to1
    // first.
    void setNormalised (const juce::String& id, float value) { parameter (id).setValueNotifyingHost (value); }

    // The name of the transaction that an undo would take back next, which is the latest one
    // holding an action.
    juce::String lastEdit() { return processor->undoManager.getUndoDescription(); }

    // Declaration order matters: the folder has to exist before the processor reads its settings,
    // and it is destroyed after the processor has written them. The editor comes later still, so
    // it goes before the processor it belongs to.
    ScopedAppDataFolder appData;
    std::unique_ptr<KelvoAudioProcessor> processor = makeProcessor();
    std::unique_ptr<KelvoAudioProcessorEditor> editor;
    // Not owned here. It dangles once the editor is reset or the settings window is toggled shut.
    KelvoAudioProcessorSettings* settings = nullptr;
    Point downAt;
};

const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
} // namespace

TEST_F (SettingsMouse, ClickWithoutMovingSendsNothingAndNamesTheTransactionIncreased)
{
    ParameterProbe probe (parameter ("nominal"));
    const float before = parameterValue (*processor, "nominal");

    press (row (0));
    // A click that changes nothing records no action, and an empty transaction has no description
    // to read. The marker gives it one; the undo manager takes ownership of the object.
    processor->undoManager.perform (new Marker); // lands in the transaction the press began
    release (row (0));

    EXPECT_TRUE (probe.sent.empty());
    EXPECT_EQ (probe.begun, 1);
    EXPECT_EQ (probe.ended, 1);
    EXPECT_EQ (parameterValue (*processor, "nominal"), before);
    // With no movement the value is not lower than before, and that counts as "Increased".
    EXPECT_EQ (lastEdit(), "Increased Nominal");
}

TEST_F (SettingsMouse, DragSendsHalfTheRangePer100PixelsOrATenthOfThatWithShift)
{
    struct Case
    {
        const char* what;
        float dx, dy;
        juce::ModifierKeys mods;
        float change;
        const char* edit;
    };

    // Pixels to the right and pixels up add up, at 1/200 of the range each: 30 right and 10 up
    // make 40 pixels, so 0.2. Shift or alt divides by ten, so 100 pixels up give 0.05 instead of
    // 0.5.
    const Case cases[] = {
        { "100 up", 0, -100, {}, 0.5f, "Increased Nominal" },
        { "100 right", 100, 0, {}, 0.5f, "Increased Nominal" },
        { "30 right 10 up", 30, -10, {}, 0.2f, "Increased Nominal" },
        { "60 down", 0, 60, {}, -0.3f, "Decreased Nominal" },
        { "100 up, shift from the start", 0, -100, shift, 0.05f, "Increased Nominal" },
        { "60 down, alt from the start", 0, 60, juce::ModifierKeys (juce::ModifierKeys::altModifier), -0.03f, "Decreased Nominal" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setNormalised ("nominal", 0.5f);
        // Made after the value is set to the middle, so that this write is not among the recorded
        // ones.
        ParameterProbe probe (parameter ("nominal"));

        press (row (0), c.mods);
        // Taken in screen coordinates before the drag, and rounded because the desktop reports
        // whole pixels.
        const auto start = settings->localPointToGlobal (row (0)).roundToInt();
        drag (row (0) + Point (c.dx, c.dy), c.mods);
        EXPECT_NEAR (probe.last(), 0.5f + c.change, 1e-5f);
        release (row (0) + Point (c.dx, c.dy), c.mods);

        EXPECT_EQ (lastEdit(), c.edit);
        // The pointer is moved through the X server, so its new position may take a moment to be
        // reported.
        EXPECT_TRUE (pumpUntil ([&]
                                { return juce::Desktop::getMousePosition() == start; }))
            << "the pointer goes back where the drag began";
    }
}

TEST_F (SettingsMouse, ShiftPressedAndReleasedHalfWayDoesNotJump)
{
    setNormalised ("nominal", 0.5f);
    ParameterProbe probe (parameter ("nominal"));
    const auto at = [] (float up)
    { return row (0) - Point (0, up); };

    // Each stretch counts at the speed that held while it was made: 40 pixels give 0.2 (0.7), 100
    // with shift give 0.05 (0.75), and 20 without give 0.1 (0.85). Applying the current speed to
    // the whole distance from the press would drop the value to 0.52 when shift goes down.
    press (row (0));
    drag (at (40));
    EXPECT_NEAR (probe.last(), 0.7f, 1e-5f);
    drag (at (40), shift); // shift goes down, the pointer stays
    EXPECT_NEAR (probe.last(), 0.7f, 1e-5f);
    drag (at (140), shift);
    EXPECT_NEAR (probe.last(), 0.75f, 1e-5f);
    drag (at (140)); // shift comes up
    EXPECT_NEAR (probe.last(), 0.75f, 1e-5f);
    drag (at (160));
    EXPECT_NEAR (probe.last(), 0.85f, 1e-5f);
    release (at (160));
}

TEST_F (SettingsMouse, DraggingPastEitherEndComesBackWithin20Pixels)
{
    for (const float direction : { 1.0f, -1.0f }) // down past the minimum, up past the maximum
    {
        SCOPED_TRACE (direction > 0 ? "past the minimum" : "past the maximum");
        setNormalised ("nominal", 0.5f);
        ParameterProbe probe (parameter ("nominal"));
        const float end = direction > 0 ? 0.0f : 1.0f;
        // Positive pixels lead towards the end being tested, whichever direction that is.
        const auto at = [&] (float pixels)
        { return row (0) + Point (0, direction * pixels); };

        press (row (0));
        // From the middle the end is reached after 100 pixels, and the other 300 overshoot. At
        // most 20 of them are remembered: going back to 380 uses those up, and the next 10 pixels
        // move the value by 0.05.
        drag (at (400));
        EXPECT_NEAR (probe.last(), end, 1e-5f);
        drag (at (380)); // 20 pixels back: still at the end
        EXPECT_NEAR (probe.last(), end, 1e-5f);
        drag (at (370)); // 10 more: moving again
        EXPECT_NEAR (probe.last(), end + direction * 0.05f, 1e-5f);
        release (at (370));
    }
}

TEST_F (SettingsMouse, StereoSwitchFlipsOnPressAndBackWhenDraggedOff)
{
    ParameterProbe probe (parameter ("stereo"));

    press (row (3));
    EXPECT_EQ (parameterValue (*processor, "stereo"), 1.0f);
    drag (row (0));
    EXPECT_EQ (parameterValue (*processor, "stereo"), 0.0f);
    // The press belongs to the switch, so passing over another row during the drag highlights
    // nothing there.
    EXPECT_EQ (settings->hoverIndex.load(), KelvoAudioProcessorSettings::noItem);
    drag (row (3));
    EXPECT_EQ (parameterValue (*processor, "stereo"), 1.0f);
    drag (nowhere());
    // One value per flip. A repeated value here would mean that the switch also sends while the
    // pointer stays on the same side.
    EXPECT_EQ (probe.sent, (std::vector<float> { 1, 0, 1, 0 }));

    // Released off the row: unchanged, and no transaction records anything.
    const auto transactions = processor->undoManager.getUndoDescriptions().size();
    release (nowhere());
    processor->parameterState.copyState(); // whatever the tree still had to record
    EXPECT_EQ (parameterValue (*processor, "stereo"), 0.0f);
    EXPECT_EQ (processor->undoManager.getUndoDescriptions().size(), transactions);
    // The four flips lie inside one gesture, which a host can treat as a single edit.
    EXPECT_EQ (probe.begun, 1);
    EXPECT_EQ (probe.ended, 1);

    click (row (3));
    EXPECT_EQ (parameterValue (*processor, "stereo"), 1.0f);
    EXPECT_EQ (lastEdit(), "Increased Stereo");
    click (row (3));
    EXPECT_EQ (parameterValue (*processor, "stereo"), 0.0f);
    EXPECT_EQ (lastEdit(), "Decreased Stereo");
}

TEST_F (SettingsMouse, DoubleClickResetsToTheSavedDefault)
{
    setNormalised ("nominal", parameter ("nominal").convertTo0to1 (-20.0f));
    setNormalised ("stereo", 1.0f);
    // Saves -20 dB and Stereo on as the defaults. The values are then moved away from both, so a
    // reset can be told from no change.
    click (saveButton());

    setNormalised ("nominal", parameter ("nominal").convertTo0to1 (-10.0f));
    setNormalised ("stereo", 0.0f);

    // JUCE's order: down, up, down (second click), up, then the double click.
    for (const int r : { 0, 3 })
    {
        press (row (r));
        release (row (r));
        press (row (r), {}, 2);
        release (row (r), {}, 2);
        settings->mouseDoubleClick (event (row (r), held ({}), 2));
    }

    EXPECT_EQ (parameterValue (*processor, "nominal"), -20.0f);
    // Stereo's saved default is on, so a reset would leave 1. The two presses flip it to 1 and
    // back to 0, and the double click adds nothing.
    EXPECT_EQ (parameterValue (*processor, "stereo"), 0.0f) << "the switch only flipped twice";
    // Searches the whole history, because the clicks on the switch came after the reset and may
    // lie on top of it.
    EXPECT_TRUE (processor->undoManager.getUndoDescriptions().contains ("Reset Nominal"));
}

TEST_F (SettingsMouse, SaveAsDefaultActsOnlyWhenPressAndReleaseAreOnTheButton)
{
    setNormalised ("nominal", parameter ("nominal").convertTo0to1 (-21.0f));
    setNormalised ("decay", parameter ("decay").convertTo0to1 (8.0f));
    auto* file = processor->appProperties.getUserSettings();

    // Pairs of press and release points. The one starting on row 3 flips Stereo on the press and
    // back when dragged off, so the values to be saved stay as they were.
    const std::pair<Point, Point> misses[] = {
        { saveButton(), nowhere() }, { saveButton(), row (0) }, { nowhere(), saveButton() }, { row (3), saveButton() }
    };

    for (const auto& [from, to] : misses)
    {
        press (from);
        drag (to);
        release (to);
        EXPECT_FALSE (file->containsKey ("nominal"));
    }

    // Dragged off and back on before the release still counts.
    press (saveButton());
    drag (nowhere());
    EXPECT_EQ (settings->hoverIndex.load(), KelvoAudioProcessorSettings::noItem);
    drag (saveButton());
    release (saveButton());

    for (size_t i = 0; i < processor->parameterInfos.size(); ++i)
    {
        const auto& info = processor->parameterInfos[i];
        const float value = parameterValue (*processor, info.id);
        // The fallback of -100 matches no parameter value here, so a missing key fails. The
        // comparison is exact: the number has to survive being stored as text.
        EXPECT_EQ (file->getDoubleValue (info.id, -100.0), value) << info.id;
        EXPECT_EQ (info.defaultValue, value) << info.id;
        EXPECT_EQ (editor->parameterMirrors[i].defaultValue.load(), value) << info.id;
    }

    // The next session starts from them.
    file->saveIfNeeded();
    const auto next = makeProcessor();
    EXPECT_EQ (next->parameterInfos[0].defaultValue, -21.0f);
    EXPECT_EQ (next->parameterInfos[2].defaultValue, 8.0f);
}

TEST_F (SettingsMouse, WheelStepsAtLeastOneWholeUnitAndZeroDeltaLowers)
{
    struct Case
    {
        float deltaY;
        juce::ModifierKeys mods;
        float change; // as a share of the range
    };

    // The nominal level moves in whole dB, so one step is this share of its range.
    const float unit = 1.0f / (processor->parameterInfos[0].maximum - processor->parameterInfos[0].minimum); // one dB
    // The wheel's delta counts 0.2 of the range, or 0.03 with shift, but never less than one dB:
    // 0.1 would give 0.02, which is below a dB and is raised to it. A delta of zero is taken as
    // downwards.
    const Case cases[] = {
        { 0.5f, {}, 0.5f * 0.2f },
        { 0.1f, {}, unit },
        { -0.5f, {}, -0.5f * 0.2f },
        { 0.0f, {}, -unit },
        { 0.5f, shift, unit },
        { 3.0f, shift, 3.0f * 0.03f },
    };

    move (row (0));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.deltaY) + (c.mods.isShiftDown() ? " with shift" : ""));
        setNormalised ("nominal", 0.5f);
        ParameterProbe probe (parameter ("nominal"));
        juce::MouseWheelDetails wheel { 0.0f, c.deltaY, false, false, false };
        settings->mouseWheelMove (event (row (0), c.mods), wheel);
        ASSERT_EQ (probe.sent.size(), 1u);
        EXPECT_NEAR (probe.sent[0], 0.5f + c.change, 1e-5f);
    }

    // The switch and the button ignore the wheel.
    ParameterProbe stereo (parameter ("stereo"));
    for (const auto at : { row (3), saveButton() })
    {
        move (at);
        settings->mouseWheelMove (event (at, {}), { 0.0f, 1.0f, false, false, false });
    }
    EXPECT_TRUE (stereo.sent.empty());
}

TEST_F (SettingsMouse, LogoOpensTheWebPageOnlyWhenPressAndReleaseAreOnIt)
{
    // A stand-in browser launcher early on PATH records its argument.
    const auto folder = appData.folder.getChildFile ("bin");
    folder.createDirectory();
    const auto record = appData.folder.getChildFile ("opened.txt");
    const auto script = folder.getChildFile ("xdg-open");
    // The "\n" line ending is passed explicitly because JUCE writes "\r\n" by default, and a
    // carriage return after /bin/sh would keep the script from starting.
    script.replaceWithText ("#!/bin/sh\necho \"$1\" >> \"" + record.getFullPathName() + "\"\n", false, false, "\n");
    chmod (script.getFullPathName().toRawUTF8(), 0755);
    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    // The environment belongs to the whole test process, so the old PATH is kept and put back
    // below, after the launch has been seen.
    setenv ("PATH", (folder.getFullPathName() + ":" + path).toRawUTF8(), 1);

    press (logo());
    drag (nowhere());
    release (nowhere());
    press (nowhere());
    release (logo());
    press (saveButton());
    release (logo());
    press (logo());
    release (logo());

    // The launcher is a separate process. Waiting for the line's end avoids reading the file
    // between its creation and the write.
    EXPECT_TRUE (pumpUntil ([&]
                            { return record.existsAsFile() && record.loadFileAsString().contains ("\n"); }));
    setenv ("PATH", path.toRawUTF8(), 1);
    // Launches happen in the order of the clicks: a wrong one would be first.
    EXPECT_EQ (record.loadFileAsString(), juce::String (KELVO_WEB_PAGE) + "\n");
}

TEST_F (SettingsMouse, ShineStartsWhenThePointerEntersTheLogoAndOnlyWhenIdle)
{
    const auto tick = [&]
    { settings->timerCallback(); };
    const auto shine = [&]
    { return settings->shineProgress.load(); };

    ASSERT_EQ (shine(), KelvoAudioProcessorSettings::shineIdle);
    move (logo());
    EXPECT_EQ (shine(), KelvoAudioProcessorSettings::shineStart);

    tick();
    const float running = shine();
    // Progress runs downwards, from shineStart towards shineIdle.
    EXPECT_LT (running, KelvoAudioProcessorSettings::shineStart);
    move (nowhere());
    move (logo());
    press (nowhere());
    release (logo());
    EXPECT_EQ (shine(), running) << "a start while it runs is ignored";

    // Starts at one for the tick already made above. The limit of 100 ends the loop if the sweep
    // never finishes.
    int ticks = 1;
    while (shine() > KelvoAudioProcessorSettings::shineIdle && ticks < 100)
    {
        tick();
        ++ticks;
    }
    EXPECT_EQ (ticks, 21);

    move (logo() + Point (10, 0)); // still on the logo: no new sweep
    // At or below idle, since the last step may go past it.
    EXPECT_LE (shine(), KelvoAudioProcessorSettings::shineIdle);

    // Re-entering while pressed on it, and releasing on it after a press elsewhere.
    press (logo());
    drag (nowhere());
    drag (logo());
    EXPECT_EQ (shine(), KelvoAudioProcessorSettings::shineStart);
    // Let go away from the logo, as a release on it after a press on it would open the web page.
    release (nowhere());

    while (shine() > KelvoAudioProcessorSettings::shineIdle)
        tick();

    press (nowhere());
    release (logo());
    EXPECT_EQ (shine(), KelvoAudioProcessorSettings::shineStart);
}

TEST_F (SettingsMouse, SavedDefaultsAndAnotherInstancesScaleKeepEachOther)
{
    // Two instances in one session: the other one read the settings file
    // before this one saves its defaults, then changes its window scale.
    auto other = makeProcessor();
    // The other instance now holds settings older than the file, so writing back everything it
    // read would lose this default.
    setNormalised ("decay", parameter ("decay").convertTo0to1 (8.0f));
    click (saveButton());
    other->setUIScale (1.5);
    // Closing the instance makes sure its scale is in the file before the next processors read it.
    other.reset();

    EXPECT_EQ (makeProcessor()->uiScale, 1.5);
    EXPECT_EQ (makeProcessor()->parameterInfos[KelvoParameters::decay].defaultValue, 8.0f);

    // And the other way round: a scale set here keeps the other's defaults.
    other = makeProcessor();
    juce::NamedValueSet defaults;
    defaults.set ("nominal", -9.0);
    other->storeSettings (defaults);
    processor->setUIScale (2.0);
    // The editor has to go before its processor. TearDown resets it again later, which does
    // nothing.
    editor.reset();
    processor.reset();

    const auto next = makeProcessor();
    EXPECT_EQ (next->uiScale, 2.0);
    EXPECT_EQ (next->parameterInfos[KelvoParameters::nominal].defaultValue, -9.0f);
    // Saved in the first half of the test, this default has now survived two scale changes and the
    // other instance's save.
    EXPECT_EQ (next->parameterInfos[KelvoParameters::decay].defaultValue, 8.0f);
}
