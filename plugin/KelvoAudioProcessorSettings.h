#pragma once

#include "KelvoAudioProcessor.h"
#include "ParameterMirror.h"
#include "brimwork_gui.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The settings window: one pill slider per parameter, "Save as default" and
    the maker's logo, drawn with OpenGL. Opened, placed and closed by the meter
    window; deletes itself from its close button.

    Message thread except the OpenGL callbacks (render thread).
*/
class KelvoAudioProcessorSettings : public juce::DocumentWindow,
                                    public brimwork_gui
{
public:
    KelvoAudioProcessorSettings (KelvoAudioProcessor* processor, int numParameterMirrors, ParameterMirror* parameterMirrors);
    ~KelvoAudioProcessorSettings() override;

    void paint (juce::Graphics&) override {}
    void moved() override;
    void closeButtonPressed() override;

    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;
    void parameterChanged (const juce::String&, float) override {}
    void timerCallback() override;

    /** Base size of the window at scale 1: 24 pixels a row plus the button and logo. */
    static int baseHeight (int rows) noexcept { return 24 * rows + 78; }

private:
    brimwork::Relaxed<bool> trackPosition { false };
    ParameterMirror* const parameterMirrors;
    const int numParameterMirrors;
    KelvoAudioProcessor* const processor;
    brimwork::Relaxed<float> scrollTime { 0.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KelvoAudioProcessorSettings)
};
