// The settings window: construction, layout, mouse handling, position
// tracking and its timer. Its drawing is in KelvoSettingsDrawing.cpp.

#include "KelvoAudioProcessorSettings.h"
#include "KelvoSettingsShaders.h"

#include <cmath>

namespace
{
// Normalised value per pixel of drag: the full range in 200 pixels, or in
// 2000 pixels in fine mode. The difference rebases the drag when the mode
// changes half-way, so the value does not jump.
constexpr float coarseSensitivity = 0.005f, fineSensitivity = 0.0005f;
constexpr float modeRebase = coarseSensitivity - fineSensitivity;
// How far past either end a drag may store travel before the value moves back.
constexpr float slackAllowance = 0.1f;
// Wheel step per unit of deltaY, with and without shift or alt.
constexpr float fineWheel = 0.03f, coarseWheel = 0.2f;
// Background scroll per tick in tile widths (one tile every 1000 ticks, 33 s),
// and the scroll after which moves are stored (30 ticks, about a second).
constexpr float scrollStep = 0.001f, trackAfter = 0.03f;
// Logo hit area about the window's centre line, and its distance from the
// bottom edge: the 148 x 46 picture sits 2 pixels above the bottom.
constexpr float logoLeft = 74.0f, logoRight = 73.0f, logoTop = 48.0f, logoBottom = 4.0f;

bool fineKeysDown (const juce::ModifierKeys& mods) noexcept
{
    return mods.isShiftDown() || mods.isAltDown();
}
} // namespace

KelvoAudioProcessorSettings::KelvoAudioProcessorSettings (KelvoAudioProcessor* processorIn, int numMirrors, ParameterMirror* mirrors)
    : juce::DocumentWindow ("Kelvo Settings", juce::Colours::black, juce::DocumentWindow::closeButton, true)
    , brimwork_gui (this, processorIn, baseWidth, baseHeight (numMirrors), 1.0f, false)
    , parameterMirrors (mirrors)
    , numParameterMirrors (numMirrors)
    , processor (processorIn)
{
    // The built-in font's metrics, with the list shader pair; autoScale stays on.
    listText.atlasWidth = 128;
    listText.atlasHeight = 256;
    listText.lineHeight = 16;
    listText.vertexSource = KelvoSettingsShaders::listVertex;
    listText.fragmentSource = KelvoSettingsShaders::listFragment;
    listText.cellWidth = 8;
    listText.cellHeight = 16;

    for (int i = 0; i < numParameterMirrors; ++i)
    {
        addParameterListener (parameterMirrors[i].id);
        labelPrefixes.push_back (" " + parameterMirrors[i].name + ": ");
    }

    for (size_t c = 0; c < asciiGlyphs.size(); ++c)
        asciiGlyphs[c] = juce::String::charToString (static_cast<juce::juce_wchar> (c));

    listText.atlas = getLogText().atlas; // shared by reference

    // The native title bar and always-on-top make JUCE replace the window's
    // native peer on Linux; done after attach() that races the new render
    // thread, which may then draw into the destroyed X window. So the peer
    // gets its final form first, and only then (brimwork_attached) the OpenGL
    // context. Its creator shows it (setVisible) once attached: the render
    // thread starts drawing as soon as the window is on screen.
    setUsingNativeTitleBar (true);
    setResizable (false, false);
    setAlwaysOnTop (true);
}

KelvoAudioProcessorSettings::~KelvoAudioProcessorSettings()
{
    // A window made outside the meter window (tests) must not forget the real one.
    if (processor->settingsWindow == this)
        processor->settingsWindow = nullptr;
}

int KelvoAudioProcessorSettings::itemAt (float x, float y) const noexcept
{
    const auto lh = static_cast<float> (listText.lineHeight);
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    // Rows take every y above their pill's bottom edge not taken by an earlier row.
    for (int i = 0; i < numParameterMirrors; ++i)
        if (y < (lh + 6.0f) + static_cast<float> (i) * (lh + 8.0f))
            return i;

    if (y < static_cast<float> (numParameterMirrors + 1) * (lh + 8.0f) - 2.0f)
        return saveItem;

    if (x >= w * 0.5f - logoLeft && x <= w * 0.5f + logoRight && y >= h - logoTop)
        return y <= h - logoBottom ? logoItem : noItem;

    return noItem;
}

juce::RangedAudioParameter* KelvoAudioProcessorSettings::parameterOf (int row) const
{
    return processor->parameterState.getParameter (parameterMirrors[row].id);
}

void KelvoAudioProcessorSettings::startShine() noexcept
{
    // Idle means at or below -1 (it rests at exactly -1 before the first sweep).
    if (shineProgress.load() <= shineIdle)
        shineProgress = shineStart;
}

void KelvoAudioProcessorSettings::recordPendingEdits()
{
    // The parameter tree copies parameter values into its state, which is what
    // the undo manager records, on a timer of its own; copyState() does it now,
    // so an edit lands in the transaction that is current (and named) here.
    processor->parameterState.copyState();
}

//==============================================================================
void KelvoAudioProcessorSettings::hoverAt (const juce::MouseEvent& e)
{
    const int old = hoverIndex;
    hoverIndex = itemAt (static_cast<float> (e.x), static_cast<float> (e.y));

    if (hoverIndex == logoItem && old != logoItem)
        startShine();
}

void KelvoAudioProcessorSettings::mouseEnter (const juce::MouseEvent& e)
{
    // A window that opens under a still pointer gets no move before the press.
    hoverAt (e);
}

void KelvoAudioProcessorSettings::mouseMove (const juce::MouseEvent& e)
{
    hoverAt (e);
}

void KelvoAudioProcessorSettings::mouseExit (const juce::MouseEvent&)
{
    hoverIndex = noItem;
}

void KelvoAudioProcessorSettings::mouseDown (const juce::MouseEvent& e)
{
    // Nothing is drawn before the first frame: nothing to press yet.
    if (getRenderScale() < 0.0f)
        return;

    // Rows act at once; the logo and the button act on release.
    pressedIndex = hoverIndex.load();
    const int row = pressedIndex;

    if (row < 0 || row >= numParameterMirrors)
        return;

    auto* parameter = parameterOf (row);

    if (parameter == nullptr)
        return;

    auto& mirror = parameterMirrors[row];
    dragSlack = 0.0f;
    dragStartValue = valueAtPress = mirror.normalised();
    fineDrag = fineKeysDown (e.mods); // the press decides the drag's starting mode

    recordPendingEdits(); // earlier edits (wheel) stay out of this transaction
    processor->undoManager.beginNewTransaction();
    parameter->beginChangeGesture();

    if (mirror.isOnOff)
    {
        parameter->setValueNotifyingHost (1.0f - dragStartValue);
        return;
    }

    dragStartScreenPosition = e.getScreenPosition();
    auto source = e.source;
    source.enableUnboundedMouseMovement (true);
}

void KelvoAudioProcessorSettings::dragSlider (const juce::MouseEvent& e, juce::RangedAudioParameter& parameter)
{
    // Whole pixels (ties to even); up and right raise the value.
    const float d = std::nearbyint (e.position.y - e.mouseDownPosition.y) - std::nearbyint (e.position.x - e.mouseDownPosition.x);
    const bool fineKeys = fineKeysDown (e.mods);

    if (! fineDrag && fineKeys)
    {
        fineDrag = true;
        dragStartValue -= d * modeRebase;
    }
    else if (fineDrag && ! fineKeys)
    {
        fineDrag = false;
        dragStartValue += d * modeRebase;
    }

    const float v = dragStartValue - d * (fineDrag ? fineSensitivity : coarseSensitivity);
    parameter.setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, v - dragSlack));

    // Keeps v - dragSlack within -0.1 .. 1.1: past either end at most 0.1 of
    // travel is stored before the value moves back.
    dragSlack = std::max (std::min (dragSlack, v + slackAllowance), v - (1.0f + slackAllowance));
}

void KelvoAudioProcessorSettings::mouseDrag (const juce::MouseEvent& e)
{
    const int pressed = pressedIndex;
    const int old = hoverIndex;
    const int t = itemAt (static_cast<float> (e.x), static_cast<float> (e.y));

    if (pressed >= 0 && pressed < numParameterMirrors)
    {
        auto* parameter = parameterOf (pressed);
        auto& mirror = parameterMirrors[pressed];

        if (parameter == nullptr)
            return;

        if (! mirror.isOnOff)
        {
            dragSlider (e, *parameter);
            return;
        }

        // The switch is flipped while the pointer stays on its row.
        const bool on = t == pressed;
        hoverIndex = on ? pressed : noItem;
        const float wanted = on ? 1.0f - dragStartValue : dragStartValue;

        if (mirror.normalised() != wanted)
            parameter->setValueNotifyingHost (wanted);
    }
    else if (pressed == logoItem)
    {
        hoverIndex = t == logoItem ? logoItem : noItem;

        if (t == logoItem && old != logoItem)
            startShine();
    }
    else if (pressed == saveItem)
    {
        hoverIndex = t == saveItem ? saveItem : noItem;
    }
}

void KelvoAudioProcessorSettings::mouseUp (const juce::MouseEvent& e)
{
    if (getRenderScale() < 0.0f)
        return;

    const int pressed = pressedIndex;

    if (pressed >= 0 && pressed < numParameterMirrors)
    {
        auto& mirror = parameterMirrors[pressed];

        if (auto* parameter = parameterOf (pressed))
            parameter->endChangeGesture();

        // Released off the switch's row: the flip was undone; nothing to name.
        if (hoverIndex >= 0)
        {
            recordPendingEdits();
            processor->undoManager.setCurrentTransactionName ((mirror.normalised() >= valueAtPress ? "Increased " : "Decreased ") + mirror.name);
            processor->undoManager.beginNewTransaction();
        }

        if (! mirror.isOnOff)
        {
            auto source = e.source;
            source.enableUnboundedMouseMovement (false);
            juce::Desktop::setMousePosition (dragStartScreenPosition);
        }
    }
    else if (pressed == saveItem && hoverIndex == saveItem)
    {
        saveAsDefault();
    }
    else
    {
        hoverIndex = itemAt (static_cast<float> (e.x), static_cast<float> (e.y));

        if (hoverIndex == logoItem)
        {
            if (pressed == logoItem)
                juce::URL (KELVO_WEB_PAGE).launchInDefaultBrowser();
            else
                startShine();
        }
    }

    pressedIndex = noItem;
}

void KelvoAudioProcessorSettings::saveAsDefault()
{
    const auto rows = std::min (static_cast<size_t> (numParameterMirrors), processor->parameterInfos.size());
    juce::NamedValueSet defaults;

    for (size_t i = 0; i < rows; ++i)
    {
        auto& mirror = parameterMirrors[i];
        const float value = mirror.value;
        mirror.defaultValue = value;
        defaults.set (mirror.id, static_cast<double> (value));
        processor->parameterInfos[i].defaultValue = value;
    }

    processor->storeSettings (defaults);
}

void KelvoAudioProcessorSettings::mouseDoubleClick (const juce::MouseEvent&)
{
    const int row = hoverIndex;

    if (row < 0 || row >= numParameterMirrors || parameterMirrors[row].isOnOff)
        return;

    auto& mirror = parameterMirrors[row];

    if (auto* parameter = parameterOf (row))
    {
        processor->undoManager.setCurrentTransactionName ("Reset " + mirror.name);
        parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, (mirror.defaultValue.load() - mirror.minimum) / (mirror.maximum - mirror.minimum)));
        recordPendingEdits();
        processor->undoManager.beginNewTransaction();
    }
}

void KelvoAudioProcessorSettings::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const int row = hoverIndex;

    if (row < 0 || row >= numParameterMirrors || parameterMirrors[row].isOnOff)
        return;

    auto& mirror = parameterMirrors[row];

    if (auto* parameter = parameterOf (row))
    {
        // At least one step of the parameter's whole units; a zero deltaY lowers.
        const float sign = wheel.deltaY > 0.0f ? 1.0f : -1.0f;
        const float k = fineKeysDown (e.mods) ? fineWheel : coarseWheel;
        const float step = std::max (1.0f / (mirror.maximum - mirror.minimum), std::abs (wheel.deltaY) * k);
        parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, mirror.normalised() + sign * step));
    }
}

//==============================================================================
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

void KelvoAudioProcessorSettings::timerCallback()
{
    if (shineProgress.load() > shineIdle)
        shineProgress = static_cast<float> (static_cast<double> (shineProgress.load()) - shineStep);

    scrollTime = static_cast<float> (std::fmod (static_cast<double> (scrollTime.load() + scrollStep), 1.0));

    // Moves made while the window is opened and placed are not stored.
    if (scrollTime.load() > trackAfter)
        trackPosition = true;

    update();
    repaintSoftwareChanges();
}
