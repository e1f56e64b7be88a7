#pragma once

// The meter window the drawing tests open at a window and a rendering scale,
// and the meter states they go through, in order: neighbours share faces (a
// kept face is reused with a new needle) or differ in one input of the faces
// (they are drawn again).

#include "GLTestWindow.h"
#include "KelvoAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <memory>
#include <string>

struct MeterState
{
    float needle0, needle1, lamp0, lamp1, morph, banner;
};

inline constexpr MeterState meterStates[] = {
    { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f }, // at rest
    { 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.1f }, // vertical
    { 0.7079f, 0.0f, 0.0f, 0.0f, 0.0f, 0.2f }, // 0 VU
    { 1.0f, 0.0f, 0.0005f, 0.0f, 0.0f, 0.3f }, // +3, lamp below what shows
    { 0.2239f, 0.0f, 0.5f, 0.0f, 0.0f, 0.4f }, // -10, lamp half lit
    { 0.9f, 0.0f, 1.0f, 0.0f, 0.0f, 0.5f }, // lamp lit
    { -0.3f, 0.0f, 0.9995f, 0.0f, 0.0f, 0.6f }, // below the scale, lamp as lit
    { 1.4f, 0.0f, 0.0f, 0.0f, 0.0f, 0.7f }, // beyond the scale
    { 0.35f, 0.8f, 0.0f, 0.7f, 1.0f, 0.8f }, // a stereo pair
    { 0.1f, 1.0f, 1.0f, 0.0f, 1.0f, 0.9f },
    { 0.95f, 0.05f, 1.0f, 0.0f, 1.0f, 0.0f },
    { 1.4f, 1.4f, 0.0f, 0.0f, 1.0f, 0.1f }, // the left needle over the seam
    { 0.5f, 0.5f, 0.3f, 0.6f, 0.5f, 0.1f }, // half way through the transition
    { 1.4f, -0.3f, 0.3f, 0.6f, 0.5f, 0.1f },
    { 0.45f, 0.2f, 0.0f, 0.0f, 0.02f, 0.2f }, // its start ...
    { 0.8f, 0.3f, 0.0f, 0.0f, 0.97f, 0.3f }, // ... and its end
    { 0.6f, 0.6f, 0.0f, 0.0f, 0.0008f, 0.4f }, // one meter still drawn
    { std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f, 0.0f, 0.0f, 0.5f },
};

using CapturingEditor = Capturing<KelvoAudioProcessorEditor>;

struct Scales
{
    float window, rendering;
};

/** "window150_rendering100" for Scales { 1.5, 1 }. */
inline std::string scalesName (const ::testing::TestParamInfo<Scales>& scales)
{
    return "window" + std::to_string (juce::roundToInt (scales.param.window * 100)) + "_rendering" + std::to_string (juce::roundToInt (scales.param.rendering * 100));
}

/** A meter window at the parameter's scales whose values only the test changes. */
struct ScaledMeterWindow : ::testing::TestWithParam<Scales>
{
    void SetUp() override { SKIP_WITHOUT_DISPLAY(); }
    void TearDown() override
    {
        editor.reset();
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
    }

    ScopedAppDataFolder appData;
    std::unique_ptr<KelvoAudioProcessor> processor = makeProcessor();
    std::unique_ptr<CapturingEditor> editor;

    /** Opens the window, its timer stopped, with these lines in the log. */
    void open (std::initializer_list<const char*> logLines = {})
    {
        processor->setUIScale (GetParam().window);
        juce::Desktop::getInstance().setGlobalScaleFactor (GetParam().rendering);

        for (const auto* line : logLines)
            processor->logMessage (line);

        editor = std::make_unique<CapturingEditor> (*processor, processor->presets[0], processor->parameterInfos.data());
        editor->stopTimer();
        // The first tick sizes the window before it goes on screen: a window
        // resized while the window manager still places it can be handed its
        // first size back, which only its own later ticks (stopped here) undo.
        editor->timerCallback();
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    void show (const MeterState& s)
    {
        auto& b = editor->ballistics;
        b.needle[0] = s.needle0, b.needle[1] = s.needle1;
        b.lamp[0] = s.lamp0, b.lamp[1] = s.lamp1;
        b.morph = s.morph;
        editor->setBannerPosition (s.banner);
    }
};
