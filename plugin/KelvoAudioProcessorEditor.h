#pragma once

#include "KelvoAudioProcessor.h"
#include "MeterBallistics.h"
#include "ParameterMirror.h"
#include "brimwork_gui.h"

#include <array>

/** The meter window: one needle meter, or two side by side in stereo, drawn
    with OpenGL above the banner strip. Runs the ballistics on its 33 ms timer,
    follows the mono/stereo transition with its width, keeps the live copy of
    the parameters and opens, places and restores the settings window.

    Message thread except the OpenGL callbacks (render thread) and
    parameterChanged (whichever thread changed the parameter).
*/
class KelvoAudioProcessorEditor : public juce::AudioProcessorEditor,
                                  public brimwork_gui
{
public:
    /** Height of the banner strip below the meters, pixels at scale 1. */
    static constexpr int bannerHeight = 21;
    /** Width over height of one meter face. */
    static constexpr float faceAspect = 32.0f / 19.0f;
    /** Smallest and largest window. */
    static constexpr int minimumSize = 200, maximumWidth = 1920, maximumHeight = 1080;
    /** Ticks (1.5 s) after the window last set a size of its own (opening,
        each step of the stereo transition) during which any other size is
        taken for a late answer of the window manager or the host: not
        stored, and put right at the next tick. A window manager under load
        answers a resize with the sizes of earlier steps, which the resize
        constraint would turn into a new height. */
    static constexpr int ownSizeTicks = 45;

    KelvoAudioProcessorEditor (KelvoAudioProcessor& processor, Preset current, const ParameterInfo* infos);
    ~KelvoAudioProcessorEditor() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override {}
    void resized() override;

    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void timerCallback() override;

    /** Opens the settings window when none is open, else closes it. Message thread. */
    void toggleSettingsWindow();
    /** Deletes the open settings window, if any, and forgets it. Message thread. */
    void closeSettingsWindow();

    /** "-18dB" for -18. */
    static juce::String nominalText (float value);

    /** Meter-area width for a height and a transition value, as the window
        sizes itself (nearest pixel). */
    static int meterWidth (int meterHeight, float morph) noexcept;

    /** The meter-area height nearest to `meterHeight` whose window fits the
        resize limits at a window scale: the window between minimumSize and
        maximumHeight tall, and one meter at least minimumSize wide. */
    static int boundedMeterHeight (int meterHeight, float scale) noexcept;

    MeterBallistics ballistics;
    bool constructing = true;
    std::array<ParameterMirror, Preset::maxValues> parameterMirrors;
    int numParameterMirrors = Preset::maxValues;
    KelvoAudioProcessor* const processor;
    std::shared_ptr<juce::OpenGLShaderProgram> meterShader;
    juce::OpenGLTexture meterTexture;
    bool placeSettingsPending = false;
    bool restoreSettingsPending = true;
    int ownSizeTicksLeft = ownSizeTicks; // message thread: see ownSizeTicks

private:
    void setAspectRatio (float morph, float meterAreaWidth);
    void drawMeters();

    /** Set when "nominal" changed off the message thread: the next tick redoes the text. */
    brimwork::Relaxed<bool> nominalTextPending { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KelvoAudioProcessorEditor)
};
