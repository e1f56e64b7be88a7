#include "KelvoAudioProcessorEditor.h"
#include "KelvoAudioProcessorSettings.h"
#include "brimwork_window_visibility.h"

#include <cmath>

namespace
{
using KelvoParameters::decay;
using KelvoParameters::nominal;
using KelvoParameters::rise;
using KelvoParameters::stereo;

// The window resizes while the previous transition value lies strictly between these.
constexpr double transitionLow = 0.0001, transitionHigh = 0.9999;
} // namespace

KelvoAudioProcessorEditor::KelvoAudioProcessorEditor (KelvoAudioProcessor& p, Preset current, const ParameterInfo* infos)
    : juce::AudioProcessorEditor (p)
    , brimwork_gui (this, &p, 0, 0, 1.0f, true)
    , processor (&p)
{
    // Decoding while the window and its context are made, unless another
    // meter window of the process has left nothing to decode.
    if (atlasNeedsDecoding())
        p.meterAtlas.start();

    for (size_t i = 0; i < parameterMirrors.size(); ++i)
    {
        auto& mirror = parameterMirrors[i];
        mirror.id = infos[i].id;
        mirror.name = infos[i].name;
        mirror.value = current.values[i];
        mirror.isOnOff = infos[i].kind == ParameterInfo::onOff;
        mirror.minimum = infos[i].minimum;
        mirror.maximum = infos[i].maximum;
        mirror.defaultValue = infos[i].defaultValue;
        addParameterListener (mirror.id);
    }

    parameterMirrors[nominal].setText (nominalText (parameterMirrors[nominal].value));
    ballistics.setNominal (parameterMirrors[nominal].value);
    ballistics.morph = parameterMirrors[stereo].value.load();
}

void KelvoAudioProcessorEditor::windowAttached()
{
    // A stored height may come from anywhere (a state of another machine, or
    // no sense at all): the window opens within its limits, and that is stored.
    const int h = boundedMeterHeight (processor->editorHeight.load(), getWindowScale());
    processor->editorHeight = h;
    const int w = meterWidth (h, ballistics.morph);
    setLogicalSize (w, h);

    followOwnerSize();
    setAspectRatio (ballistics.morph, static_cast<float> (w));
    setResizable (true, true);
    setResizeLimits (minimumSize, minimumSize, maximumWidth, maximumHeight);

    constructing = false;
}

KelvoAudioProcessorEditor::~KelvoAudioProcessorEditor()
{
    // The settings window draws from this window's mirrors: it goes first.
    closeSettingsWindow();
    meterShader.reset();
}

juce::String KelvoAudioProcessorEditor::nominalText (float value)
{
    return juce::String (value) + "dB";
}

int KelvoAudioProcessorEditor::meterWidth (int meterHeight, float morph) noexcept
{
    return juce::roundToInt (std::round ((1.0f + morph) * faceAspect * static_cast<float> (meterHeight)));
}

int KelvoAudioProcessorEditor::boundedMeterHeight (int meterHeight, float scale) noexcept
{
    const auto s = static_cast<double> (scale);
    const auto lowest = std::max (static_cast<int> (std::ceil (minimumSize / s)) - bannerHeight,
                                  static_cast<int> (std::ceil (minimumSize / s / static_cast<double> (faceAspect))));
    const auto highest = static_cast<int> (std::floor (maximumHeight / s)) - bannerHeight;
    return juce::jlimit (lowest, std::max (lowest, highest), meterHeight);
}

void KelvoAudioProcessorEditor::setAspectRatio (float morph, float meterAreaWidth)
{
    // JUCE's LV2 wrapper puts every size its host gives through the
    // constrainer and does not tell the host the size it made of it: a fixed
    // ratio turned a host's 1010 x 321 (a window it does not shrink) into a
    // mono window 616 high, which grew with every toggle. There the window
    // takes the host's size as it is and draws the meters at their
    // proportions within it.
    if (processor->wrapperType == juce::AudioProcessor::wrapperType_LV2)
        return;

    // The constrainer's ratio: the faces' width over height, less the strip's
    // share of the meter width (not the window's exact ratio).
    const float k = (1.0f + morph) * faceAspect;

    if (auto* bounds = getConstrainer(); bounds != nullptr && meterAreaWidth > 0.0f)
        bounds->setFixedAspectRatio (static_cast<double> (k - static_cast<float> (bannerHeight) / meterAreaWidth));
}

void KelvoAudioProcessorEditor::resized()
{
    if (constructing)
        return;

    // JUCE moves the OpenGL surface right after this, in the same call.
    holdRenderThroughThisMessage();

    // The picture follows whatever size the window has now.
    followOwnerSize();

    // Shortly after a size of the window's own, another one is a late echo
    // (an earlier step, or that step bent by the resize constraint): the size
    // the window wants stays, and the next tick puts it back.
    const auto wanted = boundsForLogicalSize();

    if (ownSizeTicksLeft > 0 && (getWidth() != wanted.getWidth() || getHeight() != wanted.getHeight()))
        return;

    takePresentSize();
}

void KelvoAudioProcessorEditor::takePresentSize()
{
    // Sizes are kept at window scale 1, as setLogicalSize and the next window
    // read them: at another scale the window neither grows nor shrinks.
    const int logicalWidth = juce::roundToInt (static_cast<float> (getWidth()) / getWindowScale());
    const int logicalHeight = juce::roundToInt (static_cast<float> (getHeight()) / getWindowScale()) - bannerHeight;

    takeLogicalSize (logicalWidth, logicalHeight);

    if (logicalHeight > 0)
        setAspectRatio (ballistics.morph, static_cast<float> (logicalHeight) * (1.0f + ballistics.morph) * faceAspect);

    // Only a size of the meters' own proportions is a height the user chose
    // (the window's own sizes and the resize constraint keep them): a host's
    // size of other proportions (a minimum width, a window it does not
    // shrink, a size from its session) shows the meters within it and is
    // never stored, so that no sequence of toggles makes the meters grow.
    const float banner = getHeight() > 0 ? static_cast<float> (bannerHeight) * getWindowScale() / static_cast<float> (getHeight()) : 0.0f;

    if (! meterArea (ballistics.morph, banner, getWidth(), getHeight(), getWindowScale()).whole)
        return;

    // A host may make the window smaller or larger than its limits; what is
    // stored is always a height the window can open with.
    processor->editorHeight.exchange (boundedMeterHeight (logicalHeight, getWindowScale()));
}

void KelvoAudioProcessorEditor::noteOwnSize()
{
    const auto wanted = boundsForLogicalSize();
    largestOwnSize = { std::max (largestOwnSize.x, wanted.getWidth()), std::max (largestOwnSize.y, wanted.getHeight()) };
}

void KelvoAudioProcessorEditor::fillHostArea()
{
    // The standalone application's window is its own, and its parent (if
    // any) a window manager's frame.
    if (processor->wrapperType == juce::AudioProcessor::wrapperType_Standalone)
        return;

    // Never larger than a size the window itself asked for: a host whose
    // window is larger than the plug-in's by a margin of its own then cannot
    // make it grow from one transition to the next.
    const auto host = brimwork::hostAreaSize (*this);
    const juce::Point<int> fill (std::min (host.x, largestOwnSize.x), std::min (host.y, largestOwnSize.y));

    if ((fill.x > getWidth() && fill.y >= getHeight()) || (fill.y > getHeight() && fill.x >= getWidth()))
    {
        setSize (fill.x, fill.y);
        takePresentSize();
    }
}

void KelvoAudioProcessorEditor::mouseDown (const juce::MouseEvent&)
{
    toggleSettingsWindow();
}

void KelvoAudioProcessorEditor::parameterChanged (const juce::String& parameterID, float newValue)
{
    for (size_t i = 0; i < static_cast<size_t> (numParameterMirrors); ++i)
    {
        auto& mirror = parameterMirrors[i];

        if (mirror.id != parameterID)
            continue;

        mirror.value = newValue;

        if (i == nominal)
        {
            ballistics.setNominal (newValue);

            // The text is a string: make it here only on the message thread
            // (a host may automate from its audio thread); else at the next tick.
            if (juce::MessageManager::existsAndIsCurrentThread())
                mirror.setText (nominalText (newValue));
            else
                nominalTextPending = true;
        }

        return;
    }
}

void KelvoAudioProcessorEditor::timerCallback()
{
    if (nominalTextPending.load())
    {
        nominalTextPending = false;
        parameterMirrors[nominal].setText (nominalText (parameterMirrors[nominal].value));
    }

    ballistics.ballisticsStep (*processor, parameterMirrors[rise].value, parameterMirrors[decay].value, parameterMirrors[stereo].value);

    const auto previous = static_cast<double> (ballistics.previousMorph.load());

    if (previous > transitionLow && previous < transitionHigh)
    {
        const float morph = ballistics.morph;
        const int h = processor->editorHeight.load();
        const float w = static_cast<float> (h) * 32.0f * (1.0f + morph) / 19.0f;
        setAspectRatio (morph, w);
        setLogicalSize (juce::roundToInt (std::round (w)), h);
        ownSizeTicksLeft = ownSizeTicks;
        noteOwnSize();
    }
    else if (ownSizeTicksLeft > 0)
    {
        // The same size again: bounds that something else changed are set
        // back at once, unless the host keeps giving one size of its own.
        --ownSizeTicksLeft;
        const auto wanted = boundsForLogicalSize();
        const juce::Point<int> present (getWidth(), getHeight());

        if (present == juce::Point<int> (wanted.getWidth(), wanted.getHeight()))
        {
            refusedTicks = 0;
        }
        else
        {
            refusedTicks = present == refusedSize ? refusedTicks + 1 : 1;
            refusedSize = present;
        }

        if (refusedTicks >= refusedSizeTicks)
        {
            ownSizeTicksLeft = 0;
            refusedTicks = 0;
            takePresentSize();
        }
        else
        {
            setLogicalSize (getLogicalWidth(), getLogicalHeight());
            noteOwnSize();

            if (ownSizeTicksLeft == 0)
                fillHostArea();
        }
    }
    else if (--ticksToHostAreaCheck <= 0)
    {
        // Settled: a host may resize the window's native window later
        // without JUCE noticing (Ardour's LV2 windows).
        ticksToHostAreaCheck = hostAreaCheckTicks;
        fillHostArea();
    }

    update();
    repaintSoftwareChanges();

    if (placeSettingsPending && processor->settingsWindow != nullptr)
    {
        auto* settings = processor->settingsWindow;

        settings->whileRenderHeld ([this, settings]
                                   {
                                       if (processor->settingsX.load() == KelvoAudioProcessor::positionNotSet
                                           || processor->settingsY.load() == KelvoAudioProcessor::positionNotSet)
                                           settings->centreAroundComponent (this, settings->getWidth(), settings->getHeight());
                                       else
                                           settings->setBounds (processor->settingsX.load(), processor->settingsY.load(), settings->getWidth(), settings->getHeight()); });

        placeSettingsPending = false;
    }

    if (restoreSettingsPending && processor->settingsOpen.load())
        toggleSettingsWindow();

    restoreSettingsPending = false;
    processor->settingsOpen.exchange (processor->settingsWindow != nullptr);
}

void KelvoAudioProcessorEditor::closeSettingsWindow()
{
    delete processor->settingsWindow;
    processor->settingsWindow = nullptr;
}

void KelvoAudioProcessorEditor::toggleSettingsWindow()
{
    if (processor->settingsWindow != nullptr)
    {
        closeSettingsWindow();
        return;
    }

    processor->settingsWindow = new brimwork_attached<KelvoAudioProcessorSettings> (processor, numParameterMirrors, parameterMirrors.data());
    processor->settingsWindow->setVisible (true);
    placeSettingsPending = true;
}
