#include "KelvoAudioProcessor.h"
#include "KelvoAudioProcessorEditor.h"
#include "KelvoParameterText.h"

#include <BinaryData.h>

#include <cfloat>
#include <cmath>

namespace
{
// The settings are kept in their own file rather than in "Kelvo.settings":
// JUCE's standalone wrapper stores its audio setup and plug-in state in a
// file of that name in the same folder on Windows, and each PropertiesFile
// rewrites the whole file from its own copy, so sharing one would lose keys.
constexpr const char* settingsFileStem = "KelvoMeter";

/** The text conversions of a numeric parameter: "nominal" reads and writes
    dB; the speeds keep JUCE's. */
juce::AudioParameterIntAttributes numberText (KelvoParameters::Index index)
{
    if (index != KelvoParameters::nominal)
        return {};

    return juce::AudioParameterIntAttributes()
        .withStringFromValueFunction ([] (int value, int)
                                      { return KelvoParameterText::nominalToText (value); })
        .withValueFromStringFunction ([] (const juce::String& text)
                                      { return KelvoParameterText::nominalFromText (text); });
}

/** The text conversions of a switch: "stereo" reads and writes its own words. */
juce::AudioParameterBoolAttributes switchText (KelvoParameters::Index index)
{
    if (index != KelvoParameters::stereo)
        return {};

    return juce::AudioParameterBoolAttributes()
        .withStringFromValueFunction ([] (bool on, int)
                                      { return KelvoParameterText::stereoToText (on); })
        .withValueFromStringFunction ([] (const juce::String& text)
                                      { return KelvoParameterText::stereoFromText (text); });
}

struct ChannelLevel
{
    float sumOfSquares = 0.0f;
    bool over = false;
};

/** One pass over a channel: the squares summed in sample order and the over
    test. Non-finite samples (rare) are kept out of the sum and count as overs. */
ChannelLevel measureChannel (const float* samples, int numSamples) noexcept
{
    ChannelLevel level;

    for (int i = 0; i < numSamples; ++i)
    {
        const float x = samples[i];
        level.sumOfSquares += x * x;
        level.over |= std::abs (static_cast<double> (x)) >= KelvoAudioProcessor::overThreshold;
    }

    if (! std::isfinite (level.sumOfSquares))
    {
        level = { 0.0f, true };

        for (int i = 0; i < numSamples; ++i)
            if (std::isfinite (samples[i]))
                level.sumOfSquares += samples[i] * samples[i];

        level.sumOfSquares = std::min (level.sumOfSquares, FLT_MAX);
    }

    return level;
}

/** One atomic read-modify-write; returns the new value. */
float atomicAdd (std::atomic<float>& target, float amount) noexcept
{
    auto old = target.load (std::memory_order_relaxed);

    while (! target.compare_exchange_weak (old, old + amount, std::memory_order_relaxed))
    {
    }

    return old + amount;
}

void setFlag (std::atomic<bool>& flag, bool on) noexcept
{
    if (on)
        flag.store (true, std::memory_order_relaxed);
}

/** The process's decode of the meter atlas (see meterAtlas). */
brimwork_picture_preload& processAtlas()
{
    static brimwork_picture_preload atlas (BinaryData::map_png, BinaryData::map_pngSize);
    return atlas;
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout KelvoAudioProcessor::createParameterLayout()
{
    using namespace KelvoParameters;
    // Parameter version hint of every id.
    constexpr int versionHint = 1;

    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (size_t i = 0; i < count; ++i)
    {
        const auto& d = declarations[i];
        const juce::ParameterID id { d.id, versionHint };

        if (d.kind == ParameterInfo::onOff)
            layout.add (std::make_unique<juce::AudioParameterBool> (id, d.name, d.defaultValue > 0.5f, switchText (static_cast<Index> (i))));
        else
            layout.add (std::make_unique<juce::AudioParameterInt> (id, d.name, juce::roundToInt (d.minimum), juce::roundToInt (d.maximum), juce::roundToInt (d.defaultValue), numberText (static_cast<Index> (i))));
    }

    return layout;
}

KelvoAudioProcessor::KelvoAudioProcessor()
    : brimwork_dsp (BusesProperties()
                        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                        .withOutput ("Output", juce::AudioChannelSet::stereo(), true),
                    settingsFileStem)
    , parameterState (*this, &undoManager, "Parameters", createParameterLayout())
    , meterAtlas (processAtlas())
{
    apvts = &parameterState;

    // The standalone application opens the audio device and then the meter
    // window: the atlas decodes meanwhile. A plug-in may never show its
    // window, and starts the decode when it does.
    if (wrapperType == wrapperType_Standalone)
        meterAtlas.start();

    initSettingsFile();

    for (size_t i = 0; i < parameterInfos.size(); ++i)
    {
        const auto& d = KelvoParameters::declarations[i];
        auto& info = parameterInfos[i];
        info.name = d.name;
        info.id = d.id;
        info.minimum = d.minimum;
        info.maximum = d.maximum;
        info.defaultValue = presets[0].values[i];
        info.kind = d.kind;
    }

    presets[0].name = "Default";
    auto* settings = appProperties.getUserSettings();

    for (size_t i = 0; i < parameterInfos.size(); ++i)
    {
        auto& info = parameterInfos[i];

        if (settings->containsKey (info.id))
        {
            // Narrowed within float's range (a larger double has no float).
            const auto saved = static_cast<float> (juce::jlimit (-static_cast<double> (FLT_MAX), static_cast<double> (FLT_MAX), settingsNumber (info.id)));
            info.defaultValue = saved;
            presets[0].values[i] = saved;
        }
        else
        {
            presets[0].values[i] = info.minimum + (info.maximum - info.minimum) * parameterState.getParameter (info.id)->getValue();
        }

        addParameterListener (info.id);
    }

    for (int i = 1; i < numPrograms; ++i)
    {
        presets[(size_t) i] = presets[0];
        presets[(size_t) i].name = "Program " + juce::String (i);
    }
}

KelvoAudioProcessor::~KelvoAudioProcessor()
{
    removeParameterListeners();
}

const juce::String KelvoAudioProcessor::getName() const { return "Kelvo"; }
void KelvoAudioProcessor::prepareToPlay (double, int)
{
    // JUCE's LV2 wrapper calls this once, inside instantiate, with its own
    // parameter listener already in place. It tells the host a parameter's
    // value only when the value changes, and leaves a host's request for the
    // values (patch:Get, as Qtractor sends) unanswered: such a host showed
    // its own guesses until the user moved a control. Told that every value
    // changed, the wrapper's first run sends them all (patch:Set).
    if (wrapperType == wrapperType_LV2)
        for (auto* parameter : getParameters())
            parameter->sendValueChangedMessageToListeners (parameter->getValue());
}
void KelvoAudioProcessor::releaseResources() {}
double KelvoAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool KelvoAudioProcessor::acceptsMidi() const { return false; }
bool KelvoAudioProcessor::producesMidi() const { return false; }
bool KelvoAudioProcessor::isMidiEffect() const { return false; }
bool KelvoAudioProcessor::hasEditor() const { return true; }

juce::AudioProcessorEditor* KelvoAudioProcessor::createEditor()
{
    return new brimwork_attached<KelvoAudioProcessorEditor> (*this, presets[(size_t) currentPreset.load()], parameterInfos.data());
}

bool KelvoAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.inputBuses.isEmpty())
        return false;

    const auto input = layouts.getMainInputChannelSet();
    const auto channels = input.size();

    return layouts.getMainOutputChannelSet() == input && (channels == 1 || channels == 2);
}

void KelvoAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();

    if (numChannels == 0 || numSamples == 0)
        return;

    const int numInputs = getTotalNumInputChannels();
    const int measured = std::min ({ numInputs, numChannels, 2 });

    std::array<float, 2> meanSquare {};
    std::array<bool, 2> over {};

    for (int c = 0; c < measured; ++c)
    {
        const auto level = measureChannel (buffer.getReadPointer (c), numSamples);
        meanSquare[(size_t) c] = level.sumOfSquares / static_cast<float> (numSamples);
        over[(size_t) c] = level.over;
    }

    if (juce::JUCEApplicationBase::isStandaloneApp())
        buffer.clear();
    else
        for (int c = numInputs; c < std::min (getTotalNumOutputChannels(), numChannels); ++c)
            buffer.clear (c, 0, numSamples);

    if (blockCount.load (std::memory_order_relaxed) >= maximumBlocks)
    {
        // Nobody took the sums for a long while: start them afresh, so the
        // first tick of a window opened later shows the latest audio.
        blockCount.store (0, std::memory_order_relaxed);
        sumSquares[0].store (0.0f, std::memory_order_relaxed);
        sumSquares[1].store (0.0f, std::memory_order_relaxed);
    }

    blockCount.fetch_add (1, std::memory_order_relaxed);

    if (numInputs == 1)
    {
        sumSquares[1].store (atomicAdd (sumSquares[0], meanSquare[0]), std::memory_order_relaxed);
        setFlag (clipFlag[0], over[0]);
        clipFlag[1].store (clipFlag[0].load (std::memory_order_relaxed), std::memory_order_relaxed);
    }
    else if (presets[(size_t) currentPreset.load (std::memory_order_relaxed)].values[KelvoParameters::stereo] > 0.5f)
    {
        atomicAdd (sumSquares[0], meanSquare[0]);
        atomicAdd (sumSquares[1], meanSquare[1]);
        setFlag (clipFlag[0], over[0]);
        setFlag (clipFlag[1], over[1]);
    }
    else
    {
        atomicAdd (sumSquares[0], (meanSquare[0] + meanSquare[1]) * 0.5f);
        setFlag (clipFlag[0], over[0] || over[1] || clipFlag[1].load (std::memory_order_relaxed));
    }
}

void KelvoAudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    for (int i = 0; i < numParameters; ++i)
    {
        if (parameterInfos[(size_t) i].id == parameterID)
        {
            presets[(size_t) currentPreset.load (std::memory_order_relaxed)].values[(size_t) i] = newValue;
            return;
        }
    }
}

int KelvoAudioProcessor::getNumPrograms() { return numPrograms; }
int KelvoAudioProcessor::getCurrentProgram() { return currentPreset; }

bool KelvoAudioProcessor::isValidProgram (int index) noexcept
{
    return index >= 0 && index < numPrograms;
}

void KelvoAudioProcessor::setCurrentProgram (int index)
{
    if (index == currentPreset || ! isValidProgram (index))
        return;

    undoManager.beginNewTransaction ("Changed preset to " + presets[(size_t) index].name);
    currentPreset = index;
    pushPresetToParameters (index);
}

const juce::String KelvoAudioProcessor::getProgramName (int index)
{
    return isValidProgram (index) ? presets[(size_t) index].name : juce::String();
}

void KelvoAudioProcessor::changeProgramName (int index, const juce::String& newName)
{
    // One name is one line of the saved state: line breaks become spaces, and
    // the text is made well-formed UTF-8 (decoded and encoded again).
    if (isValidProgram (index))
        presets[(size_t) index].name = juce::String (newName.toUTF32()).replaceCharacters ("\r\n", "  ");
}

void KelvoAudioProcessor::pushPresetToParameters (int index)
{
    auto& preset = presets[(size_t) index];

    for (size_t i = 0; i < static_cast<size_t> (numParameters); ++i)
    {
        const auto& info = parameterInfos[i];

        if (auto* parameter = parameterState.getParameter (info.id))
        {
            const auto normalised = info.normalise (preset.values[i]);
            parameter->setValueNotifyingHost (std::isnan (normalised) ? 0.0f : juce::jlimit (0.0f, 1.0f, normalised));

            // The slot takes what the parameter holds (whole steps, inside its
            // range) even when the parameter did not change and so called no
            // listener: the current slot and the parameters always agree.
            preset.values[i] = parameter->convertFrom0to1 (parameter->getValue());
        }
    }
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KelvoAudioProcessor();
}
