#include "GLTestWindow.h"
#include "KelvoAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <limits>

namespace
{
/** A meter window driven tick by tick by the test (its own timer stopped). */
struct MeterWindowFixture : ::testing::Test
{
    ScopedAppDataFolder appData;
    std::unique_ptr<KelvoAudioProcessor> processor = makeProcessor();

    std::unique_ptr<KelvoAudioProcessorEditor> open()
    {
        std::unique_ptr<KelvoAudioProcessorEditor> editor (dynamic_cast<KelvoAudioProcessorEditor*> (processor->createEditor()));
        editor->stopTimer();
        return editor;
    }

    void setParameter (const char* id, float value)
    {
        auto* parameter = processor->parameterState.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    static juce::Point<int> size (const juce::Component& c) { return { c.getWidth(), c.getHeight() }; }

    /** Ticks until the window takes other sizes for the user's again. */
    static void settle (KelvoAudioProcessorEditor& editor)
    {
        for (int tick = 0; tick <= KelvoAudioProcessorEditor::ownSizeTicks; ++tick)
            editor.timerCallback();
    }
};
} // namespace

TEST_F (MeterWindowFixture, OpensAtTheStoredHeightInItsFinalShape)
{
    struct Case
    {
        bool stereo;
        int editorHeight;
        juce::Point<int> window;
        double aspect;
    };

    const Case cases[] = {
        { false, 300, { 505, 321 }, 1.6426 },
        { true, 300, { 1011, 321 }, 3.3476 },
        { false, 400, { 674, 421 }, 1.6530 },
    };

    for (const auto& c : cases)
    {
        processor->editorHeight = c.editorHeight;
        setParameter ("stereo", c.stereo ? 1.0f : 0.0f);
        auto editor = open();
        editor->timerCallback();

        EXPECT_EQ (size (*editor), c.window) << c.stereo << " " << c.editorHeight;
        EXPECT_NEAR (editor->getConstrainer()->getFixedAspectRatio(), c.aspect, 0.0001);
        EXPECT_FLOAT_EQ (editor->getBannerFraction(), 21.0f / (float) c.window.y);
        EXPECT_EQ (editor->ballistics.morph.load(), c.stereo ? 1.0f : 0.0f);
        EXPECT_EQ (processor->editorHeight.load(), c.editorHeight);
    }
}

TEST_F (MeterWindowFixture, StereoTransitionWidensTickByTickAndBack)
{
    auto editor = open();
    editor->timerCallback();
    ASSERT_EQ (size (*editor), juce::Point<int> (505, 321));

    setParameter ("stereo", 1.0f);
    std::vector<int> widths;
    for (int tick = 1; tick <= 60; ++tick)
    {
        editor->timerCallback();

        // The 53rd tick is the last that resizes: its morph is just past 0.9999.
        if (tick == 53)
        {
            EXPECT_LT (editor->ballistics.previousMorph.load(), 0.9999f);
            EXPECT_NEAR (editor->ballistics.morph.load(), 0.9999004f, 1e-6f);
        }

        widths.push_back (editor->getWidth());
        ASSERT_EQ (editor->getHeight(), 321) << tick;
    }

    EXPECT_EQ (widths[0], 505); // the first tick only starts the transition
    EXPECT_EQ (widths[1], 542);
    EXPECT_EQ (widths[52], 1010);
    EXPECT_EQ (widths[59], 1010);
    for (size_t i = 1; i < widths.size(); ++i)
        EXPECT_GE (widths[i], widths[i - 1]);
    EXPECT_NEAR (editor->getConstrainer()->getFixedAspectRatio(), 3.3475, 0.0001);

    setParameter ("stereo", 0.0f);
    for (int tick = 1; tick <= 53; ++tick)
        editor->timerCallback();
    EXPECT_EQ (size (*editor), juce::Point<int> (505, 321));
    EXPECT_EQ (processor->editorHeight.load(), 300);
}

TEST_F (MeterWindowFixture, UserResizeIsRememberedForTheNextWindow)
{
    {
        auto editor = open();
        settle (*editor);
        editor->setSize (674, 421);
        EXPECT_EQ (processor->editorHeight.load(), 400);
        EXPECT_EQ (editor->getLogText().targetHeight.load(), 421);
        EXPECT_FLOAT_EQ (editor->getBannerFraction(), 21.0f / 421.0f);
    }

    auto editor = open();
    editor->timerCallback();
    EXPECT_EQ (size (*editor), juce::Point<int> (674, 421));
}

TEST_F (MeterWindowFixture, LateSizesFromTheWindowManagerNeitherStickNorDrift)
{
    // A window manager under load answers each step of the transition late,
    // with the size of an earlier step; the wrapper then hands that size to
    // the editor through the resize constraint, whose ratio is already the
    // new one, which bends the height. Neither may stick: the transition ends
    // at its own size (1010 x 321 at scale 1), and ten toggles end where one
    // does.
    for (double scale : { 1.0, 1.5, 2.0 })
    {
        processor->setUIScale (scale);
        auto editor = open();
        editor->timerCallback();
        const auto mono = size (*editor);

        for (int toggle = 0; toggle < 10; ++toggle)
        {
            const bool on = toggle % 2 == 0;
            setParameter ("stereo", on ? 1.0f : 0.0f);
            juce::Point<int> previous = size (*editor);

            for (int tick = 0; tick < 70; ++tick)
            {
                editor->timerCallback();

                // The late answer: the previous step's width, bent by the constraint.
                if (tick % 3 == 1)
                    editor->setBoundsConstrained (editor->getBounds().withSize (previous.x, previous.y));

                previous = size (*editor);
            }

            // One more tick after the last late answer puts the window right.
            editor->timerCallback();
            const juce::Point<int> expected = on ? juce::Point<int> (static_cast<int> (1010 * scale), mono.y) : mono;
            EXPECT_EQ (size (*editor), expected) << "scale " << scale << ", toggle " << toggle;
            EXPECT_EQ (processor->editorHeight.load(), 300) << "scale " << scale << ", toggle " << toggle;
        }
    }
}

TEST_F (MeterWindowFixture, SizesGivenBeforeTheFirstTickDoNotReplaceTheStoredOne)
{
    // The standalone wrapper sizes its window (and so the editor, through the
    // constraint) before the editor's first tick applies the stored size.
    for (double scale : { 1.0, 2.0 })
    {
        processor->setUIScale (scale);
        auto editor = open();
        editor->setBoundsConstrained ({ 0, 0, 328, 200 });
        editor->timerCallback();
        EXPECT_EQ (size (*editor), juce::Point<int> (static_cast<int> (505 * scale), static_cast<int> (321 * scale))) << scale;
        EXPECT_EQ (processor->editorHeight.load(), 300) << scale;
    }
}

TEST_F (MeterWindowFixture, OnScreenNoResizeWaitsForTheRenderThread)
{
    // A window on screen moves its OpenGL surface with every resize. Only
    // where that deadlocked (Windows) does a transition step wait for the
    // render thread; elsewhere a wait would stop the render thread every
    // window of the process shares, and keep the host's message thread waiting.
    SKIP_WITHOUT_DISPLAY();
    auto editor = open();
    editor->addToDesktop (0);
    editor->setVisible (true);
    editor->timerCallback();
    ASSERT_TRUE (pumpUntil ([&]
                            { return editor->getRenderScale() > 0.0f; }));
    const int before = editor->heldWindowChanges();

    setParameter ("stereo", 1.0f);
    for (int tick = 0; tick < 60; ++tick)
    {
        editor->timerCallback();
        pumpFor (2);
    }

    EXPECT_EQ (size (*editor), juce::Point<int> (1010, 321));

    if (brimwork_gui::windowChangesHoldRender)
        EXPECT_GT (editor->heldWindowChanges(), before);
    else
        EXPECT_EQ (editor->heldWindowChanges(), before);
}

TEST_F (MeterWindowFixture, AtWindowScaleTwoNothingGrows)
{
    processor->setUIScale (2.0);

    for (int reopening = 0; reopening < 3; ++reopening)
    {
        auto editor = open();
        editor->timerCallback();
        EXPECT_EQ (size (*editor), juce::Point<int> (1010, 642)) << reopening;
        EXPECT_EQ (processor->editorHeight.load(), 300);

        setParameter ("stereo", 1.0f);
        for (int tick = 0; tick < 60; ++tick)
            editor->timerCallback();
        EXPECT_EQ (size (*editor), juce::Point<int> (2020, 642));

        setParameter ("stereo", 0.0f);
        for (int tick = 0; tick < 60; ++tick)
            editor->timerCallback();
        EXPECT_EQ (size (*editor), juce::Point<int> (1010, 642));
        EXPECT_EQ (processor->editorHeight.load(), 300);
    }
}

TEST_F (MeterWindowFixture, StoredHeightsOutsideTheLimitsOpenWithinThem)
{
    // A state may carry any height. The window opens inside its resize limits
    // (200 to 1080 pixels tall), and the height it then stores is one it can have.
    struct Case
    {
        double scale;
        int stored, opened;
        int lowest; // at this scale: 200 pixels with the strip
    };

    const Case cases[] = {
        { 1.0, 300, 300, 179 }, // in range: as stored
        { 1.0, 179, 179, 179 }, // the lowest
        { 1.0, 1059, 1059, 179 }, // the highest: 1080 pixels with the strip
        { 1.0, -5, 179, 179 },
        { 1.0, 0, 179, 179 },
        { 1.0, 100000, 1059, 179 },
        { 1.0, std::numeric_limits<int>::max(), 1059, 179 },
        { 1.0, std::numeric_limits<int>::min(), 179, 179 },
        { 2.0, 100000, 519, 79 }, // 1080 / 2 - 21
        { 2.0, 300, 300, 79 },
        { 0.5, -5, 379, 379 }, // 200 / 0.5 - 21
    };

    for (const auto& c : cases)
    {
        processor->setUIScale (c.scale);
        processor->editorHeight = c.stored;
        auto editor = open();
        editor->timerCallback();

        EXPECT_EQ (processor->editorHeight.load(), c.opened) << c.scale << " " << c.stored;
        EXPECT_EQ (editor->getHeight(), static_cast<int> ((c.opened + KelvoAudioProcessorEditor::bannerHeight) * c.scale)) << c.scale << " " << c.stored;
        EXPECT_GE (editor->getHeight(), KelvoAudioProcessorEditor::minimumSize);
        EXPECT_LE (editor->getHeight(), KelvoAudioProcessorEditor::maximumHeight);
        EXPECT_GE (editor->getWidth(), KelvoAudioProcessorEditor::minimumSize);

        // A host that makes the window too small stores a height it can open with.
        settle (*editor);
        editor->setSize (editor->getWidth(), 10);
        EXPECT_EQ (processor->editorHeight.load(), c.lowest) << c.scale << " " << c.stored;
    }
}

TEST_F (MeterWindowFixture, MirrorsFollowTheParameters)
{
    auto editor = open();
    EXPECT_EQ (editor->parameterMirrors[0].getText(), "-18dB");
    EXPECT_NEAR (editor->ballistics.gain.load(), 7.943f, 0.001f);

    setParameter ("nominal", -12.0f);
    EXPECT_EQ (editor->parameterMirrors[0].getText(), "-12dB");
    EXPECT_NEAR (editor->ballistics.gain.load(), 3.981f, 0.001f);

    setParameter ("decay", 9.0f);
    EXPECT_EQ (editor->parameterMirrors[2].value.load(), 9.0f);

    // An id that is not one of the four changes nothing.
    editor->parameterChanged ("volume", 3.0f);
    const float expected[] = { -12.0f, 3.0f, 9.0f, 0.0f };
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ (editor->parameterMirrors[i].value.load(), expected[i]);
    EXPECT_EQ (editor->parameterMirrors[0].getText(), "-12dB");
    EXPECT_NEAR (editor->ballistics.gain.load(), 3.981f, 0.001f);

    // From another thread (host automation) the text follows at the next tick.
    std::thread automation ([&]
                            { editor->parameterChanged ("nominal", -20.0f); });
    automation.join();
    EXPECT_EQ (editor->parameterMirrors[0].value.load(), -20.0f);
    editor->timerCallback();
    EXPECT_EQ (editor->parameterMirrors[0].getText(), "-20dB");

    const char* names[] = { "Nominal", "Rise speed", "Decay speed", "Stereo" };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (editor->parameterMirrors[i].name, names[i]);
        EXPECT_EQ (editor->parameterMirrors[i].isOnOff, i == 3);
    }
}

TEST_F (MeterWindowFixture, TicksRunTheBallisticsWithTheMirroredSpeeds)
{
    // Rise speed 1 (0.05 s) passes 0.9 of full scale on the third tick, speed 3 much later.
    const std::pair<float, bool> cases[] = { { 1.0f, true }, { 3.0f, false } };

    for (const auto& [rise, pastNinety] : cases)
    {
        setParameter ("damping", rise);
        auto editor = open();

        for (int tick = 1; tick <= 3; ++tick)
        {
            processor->sumSquares[0] = 1.0f;
            processor->blockCount = 1;
            editor->timerCallback();
            EXPECT_EQ (processor->blockCount.load(), 0);

            if (tick == 2)
            {
                EXPECT_LT (editor->ballistics.needle[0].load(), 0.9f);
            }
        }

        EXPECT_EQ (editor->ballistics.needle[0].load() > 0.9f, pastNinety) << rise;
    }
}

TEST_F (MeterWindowFixture, PressTogglesTheSettingsWindowAndTicksTrackIt)
{
    SKIP_WITHOUT_DISPLAY();
    auto editor = open();
    editor->timerCallback();
    EXPECT_FALSE (processor->settingsOpen.load());

    editor->toggleSettingsWindow();
    ASSERT_NE (processor->settingsWindow, nullptr);
    EXPECT_TRUE (editor->placeSettingsPending);
    editor->timerCallback();
    EXPECT_TRUE (processor->settingsOpen.load());
    EXPECT_FALSE (editor->placeSettingsPending);

    editor->toggleSettingsWindow();
    EXPECT_EQ (processor->settingsWindow, nullptr);
    editor->timerCallback();
    EXPECT_FALSE (processor->settingsOpen.load());

    // Closing the meter window closes an open settings window; the flag keeps
    // it for the next window, which reopens it on its first tick.
    editor->toggleSettingsWindow();
    editor->timerCallback();
    editor.reset();
    EXPECT_EQ (processor->settingsWindow, nullptr);
    EXPECT_TRUE (processor->settingsOpen.load());

    editor = open();
    editor->timerCallback();
    EXPECT_NE (processor->settingsWindow, nullptr);
    editor.reset();
}

TEST_F (MeterWindowFixture, HostsThatKeepSizesOfTheirOwnNeitherGrowTheMetersNorAreAskedForever)
{
    // Hosts that do not follow the window: an LV2 host that never shrinks a
    // plug-in window and hands its size through the wrapper's constraint
    // (Ardour, jalv.gtk3), and a host with a minimum width of its own.
    struct Host
    {
        const char* name;
        juce::AudioProcessor::WrapperType wrapper;
        int minimumWidth;
        bool neverShrinks, throughConstraint;
    };

    const Host hosts[] = {
        { "LV2 host that does not shrink", juce::AudioProcessor::wrapperType_LV2, 0, true, true },
        { "VST3 host with a minimum width", juce::AudioProcessor::wrapperType_VST3, 670, false, false },
    };

    for (const auto& host : hosts)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (host.wrapper);
        processor = makeProcessor();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        ASSERT_EQ (processor->wrapperType, host.wrapper);

        auto editor = open();
        editor->timerCallback();
        int hostWidth = editor->getWidth();

        for (int cycle = 0; cycle < 5; ++cycle)
        {
            for (const bool on : { true, false })
            {
                setParameter ("stereo", on ? 1.0f : 0.0f);
                int askedAfterTransition = 0;

                for (int tick = 0; tick < 120; ++tick)
                {
                    const int before = editor->getWidth();
                    const auto morph = static_cast<double> (editor->ballistics.previousMorph.load());
                    editor->timerCallback();

                    // The window asked for another size; the host answers with its own.
                    if (editor->getWidth() != before)
                    {
                        askedAfterTransition += morph == 0.0 || morph == 1.0 ? 1 : 0;
                        hostWidth = std::max (host.minimumWidth, host.neverShrinks ? std::max (hostWidth, editor->getWidth()) : editor->getWidth());
                        const auto answer = editor->getBounds().withWidth (hostWidth);

                        if (host.throughConstraint)
                            editor->setBoundsConstrained (answer);
                        else
                            editor->setBounds (answer);
                    }
                }

                const auto what = juce::String (host.name) + ", cycle " + juce::String (cycle) + (on ? ", stereo" : ", mono");
                EXPECT_EQ (processor->editorHeight.load(), 300) << what;
                EXPECT_EQ (editor->getHeight(), 321) << what;
                EXPECT_LE (editor->getWidth(), 1011) << what;
                // Once the transition is over, a few requests, not one every tick.
                EXPECT_LE (askedAfterTransition, KelvoAudioProcessorEditor::refusedSizeTicks + 1) << what;
            }
        }

        EXPECT_LE (editor->getWidth(), host.neverShrinks ? 1011 : 670) << host.name;
    }
}

TEST_F (MeterWindowFixture, APlugInWindowTakesTheHostWindowItIsLeftSmallerThan)
{
    // A host whose window does not shrink (Ardour's and jalv's LV2 windows)
    // and that does not tell the plug-in: the plug-in's window, inside the
    // host's X window, takes the host's width once it has settled, at most
    // the widest it asked for itself, and never stores it as the meter height.
    SKIP_WITHOUT_DISPLAY();
    auto* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);

    struct Case
    {
        const char* name;
        unsigned hostWidth, hostHeight;
        bool stereoFirst;
        juce::Point<int> expected;
    };

    const Case cases[] = {
        { "left stereo-wide after Stereo off", 1010, 321, true, { 1010, 321 } },
        { "wider than the window ever asked", 1200, 400, false, { 505, 321 } },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
        processor = makeProcessor();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

        const auto hostWindow = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, c.hostWidth, c.hostHeight, 0, 0, 0);
        XMapWindow (display, hostWindow);
        XSync (display, False);

        {
            auto editor = open();
            editor->timerCallback();
            editor->addToDesktop (0, reinterpret_cast<void*> (hostWindow));
            editor->setVisible (true);
            const auto tickFor = [&] (int ticks)
            {
                for (int tick = 0; tick < ticks; ++tick)
                {
                    editor->timerCallback();
                    pumpFor (1);
                }
            };

            // Stereo on, settled, and off again: the host's width is the
            // one the window had before it began to narrow.
            if (c.stereoFirst)
            {
                setParameter ("stereo", 1.0f);
                tickFor (60 + KelvoAudioProcessorEditor::ownSizeTicks + 5);
                setParameter ("stereo", 0.0f);
            }

            tickFor (60 + KelvoAudioProcessorEditor::ownSizeTicks + 5);
            EXPECT_EQ (size (*editor), c.expected) << c.name;
            EXPECT_EQ (processor->editorHeight.load(), 300) << c.name;
        }

        XDestroyWindow (display, hostWindow);
        XSync (display, False);
    }

    XCloseDisplay (display);
}
