#pragma once

#include "KelvoAudioProcessor.h"
#include "ParameterMirror.h"
#include "brimwork_gui.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

/** The settings window: one pill slider per parameter (an on/off switch for
    "Stereo") with its name and value written on it, a "Save as default"
    button and the maker's logo, which opens the product web page. Drawn
    entirely with OpenGL (KelvoSettingsDrawing.cpp), or on a display without
    OpenGL 3.2 with JUCE's graphics (KelvoSettingsSoftware.cpp). Works on the meter
    window's ParameterMirror table, which must outlive it.

    The meter window creates, places and deletes it; it also deletes itself
    from its close button. Message thread, except the OpenGL callbacks (render
    thread) and parameterChanged (whichever thread changed the parameter).
*/
class KelvoAudioProcessorSettings : public juce::DocumentWindow,
                                    public brimwork_gui
{
public:
    /** Item codes besides row indices 0..n-1: hoverIndex, pressedIndex, itemAt(). */
    static constexpr int noItem = -1, logoItem = -2, saveItem = -3;
    /** Window width at scale 1. */
    static constexpr int baseWidth = 200;
    /** Window height at scale 1: 24 pixels a row, then 78 for the button row
        (24) and the logo (46 tall, 2 above the bottom) with the gaps between. */
    static int baseHeight (int rows) noexcept { return 24 * rows + 78; }
    /** Shine positions: where a sweep starts; at or below idle it has ended;
        the step per tick takes it from start past idle in 21 ticks. */
    static constexpr float shineStart = 0.65f, shineIdle = -1.0f;
    static constexpr double shineStep = 0.0815;

    /** Message thread. */
    ~KelvoAudioProcessorSettings() override;

    // Mouse handling, message thread (KelvoAudioProcessorSettings.cpp).
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    /** Only without OpenGL: the whole window painted with JUCE's graphics
        as the context draws it (KelvoSettingsSoftware.cpp). Message thread. */
    void paint (juce::Graphics& g) override;
    /** The whole window as paint() shows it without OpenGL. Message thread. */
    void paintSoftware (juce::Graphics& g);
    /** Stores the window's screen position in the processor once tracking is on. Message thread. */
    void moved() override;
    /** Deletes the window. Message thread. */
    void closeButtonPressed() override;

    // OpenGL, render thread (KelvoSettingsDrawing.cpp).
    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

    /** Nothing: the rows show the mirrors, which the meter window keeps current. Any thread. */
    void parameterChanged (const juce::String&, float) override {}
    /** Shine, background scroll, position tracking, then update(). Message thread. */
    void timerCallback() override;

    /** Item under a point in window pixels: a row index, noItem, logoItem or
        saveItem. Message thread. */
    int itemAt (float x, float y) const noexcept;

    //==============================================================================
    // Shared with the render thread as relaxed atomics: hoverIndex,
    // pressedIndex, shineProgress, scrollTime. Everything else is the message
    // thread's, except the immutable label parts and the mirrors.
    bool trackPosition = false; // moves are stored once set (after 30 ticks)
    ParameterMirror* const parameterMirrors;
    const int numParameterMirrors;
    KelvoAudioProcessor* const processor;
    juce::OpenGLTexture tileTexture;
    std::shared_ptr<brimwork_program> backgroundShader;
    brimwork::Relaxed<int> hoverIndex { noItem };
    brimwork::Relaxed<int> pressedIndex { noItem };
    float dragStartValue = 0.0f; // normalised value at the press, rebased when fine mode changes
    bool fineDrag = false;
    float dragSlack = 0.0f;
    juce::Point<int> dragStartScreenPosition;
    std::shared_ptr<brimwork_program> pillShader;
    brimwork_text listText;
    brimwork::Relaxed<float> shineProgress { shineIdle };
    juce::OpenGLTexture creditsTexture;
    std::shared_ptr<brimwork_program> creditsShader;
    brimwork::Relaxed<float> scrollTime { 0.0f };
    float valueAtPress = 0.0f; // normalised value at the press, never rebased: names the edit

protected:
    /** Message thread (the meter window's toggleSettingsWindow), made as
        brimwork_attached<KelvoAudioProcessorSettings>. Builds the window
        hidden; the creator shows it with setVisible (true). */
    KelvoAudioProcessorSettings (KelvoAudioProcessor* processor, int numParameterMirrors, ParameterMirror* parameterMirrors);

private:
    /** The parameter of a row, or null. Message thread. */
    juce::RangedAudioParameter* parameterOf (int row) const;
    /** Hover update shared by mouseEnter and mouseMove. Message thread. */
    void hoverAt (const juce::MouseEvent&);
    /** Starts the logo's shine unless a sweep is running. Message thread. */
    void startShine() noexcept;
    /** Records pending parameter values on the undo manager now, in the
        current transaction. Message thread. */
    void recordPendingEdits();
    /** The current values become the defaults: mirrors, settings file, parameter table. Message thread. */
    void saveAsDefault();
    /** One drag event on a slider row. Message thread. */
    void dragSlider (const juce::MouseEvent&, juce::RangedAudioParameter&);

    // Drawing, render thread (KelvoSettingsDrawing.cpp).
    void drawBackground (float w, float h);
    void drawPills (float w, float h);
    void drawLabels (float w, float h);
    void drawLogo (float w, float h);
    // Without OpenGL, message thread (KelvoSettingsSoftware.cpp).
    /** A row's label: " Name: " and the value's text. */
    juce::String rowText (int row) const;
    /** Everything the window shows, so that a tick repaints only on a change. */
    juce::String softwareLook() const;
    /** Each tick: repaints when the look has changed since the last paint. */
    void repaintSoftwareChanges();
    juce::Image softwareTile, softwareLogo, softwareInk, softwareBoldInk;
    juce::String paintedLook;

    /** Draws ASCII text glyph by glyph from `x` (left-aligned, vertically
        centred on y), through the one-character strings, so that no string
        is made per frame. */
    void drawAscii (const char* begin, const char* end, float x, float y);

    // Label parts made once at construction and only read afterwards.
    std::vector<juce::String> labelPrefixes; // " Name: " per row
    std::array<juce::String, 128> asciiGlyphs; // one-character strings for value texts
    const juce::String onText { "On" }, offText { "Off" }, saveText { "Save as default" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KelvoAudioProcessorSettings)
};
