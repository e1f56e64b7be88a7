#include "KelvoAudioProcessorSettings.h"

#include <cmath>

using namespace juce::gl;

KelvoAudioProcessorSettings::KelvoAudioProcessorSettings (KelvoAudioProcessor* processorIn, int numMirrors, ParameterMirror* mirrors)
    : juce::DocumentWindow ("Kelvo Settings", juce::Colours::black, juce::DocumentWindow::closeButton, true)
    , brimwork_gui (this, processorIn, 200, baseHeight (numMirrors), 1.0f, false)
    , parameterMirrors (mirrors)
    , numParameterMirrors (numMirrors)
    , processor (processorIn)
{
    for (int i = 0; i < numParameterMirrors; ++i)
        addParameterListener (parameterMirrors[i].id);

    setResizable (false, false);
    attach();
    setUsingNativeTitleBar (true);
    setVisible (true);
    setAlwaysOnTop (true);
}

KelvoAudioProcessorSettings::~KelvoAudioProcessorSettings()
{
    processor->settingsWindow = nullptr;
    detach();
}

void KelvoAudioProcessorSettings::moved()
{
    juce::ResizableWindow::moved();

    if (trackPosition)
    {
        const auto position = getScreenPosition();
        processor->settingsX.exchange (position.x);
        processor->settingsY.exchange (position.y);
    }
}

void KelvoAudioProcessorSettings::closeButtonPressed()
{
    delete this;
}

void KelvoAudioProcessorSettings::newOpenGLContextCreated()
{
    contextCreated();
}

void KelvoAudioProcessorSettings::renderOpenGL()
{
    beginFrame();
    glDisable (GL_DEPTH_TEST);
    glEnable (GL_BLEND);
    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor (0.0f, 0.0f, 0.0f, 1.0f);
    glClear (GL_COLOR_BUFFER_BIT);
    bindQuad();
    endFrame();
}

void KelvoAudioProcessorSettings::openGLContextClosing()
{
    contextClosing();
}

void KelvoAudioProcessorSettings::timerCallback()
{
    // One tile width every 1000 ticks; moves are stored after about a second.
    constexpr float scrollStep = 0.001f;
    constexpr float trackAfter = 0.03f;

    scrollTime = static_cast<float> (std::fmod (static_cast<double> (scrollTime.load() + scrollStep), 1.0));

    if (scrollTime.load() > trackAfter)
        trackPosition = true;

    update();
}
