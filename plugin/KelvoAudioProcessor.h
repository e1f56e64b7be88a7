#pragma once

#include "ParameterInfo.h"
#include "Preset.h"
#include "brimwork_dsp.h"
#include "brimwork_picture_preload.h"

#include <array>
#include <atomic>

class KelvoAudioProcessorSettings;

/** The meter engine: four parameters mirrored into twenty program slots, block
    measurement into atomic meter fields, the saved state and the window fields
    that travel with it.

    Threads: processBlock on the audio thread (atomics only); everything else
    on the message thread unless its declaration says otherwise.
*/
class KelvoAudioProcessor : public brimwork_dsp
{
public:
    static constexpr int numPrograms = 20;
    /** Magnitude at which a sample counts as an over (compared in double). */
    static constexpr double overThreshold = 0.999;
    /** editorHeight, settingsX/Y as they are before anything was stored. */
    static constexpr int defaultEditorHeight = 300;
    static constexpr int positionNotSet = -999;

    KelvoAudioProcessor();
    ~KelvoAudioProcessor() override;

    const juce::String getName() const override;
    /** Whichever thread the wrapper prepares from (JUCE's LV2 wrapper: the
        host's thread that calls instantiate). */
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    /** Audio thread. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** Stores a parameter change into the current slot. Whichever thread
        changed the parameter (audio thread under host automation); lock-free. */
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** Blocks the meter fields gather before the audio thread starts them
        afresh: while no window takes them (none is open) the count never
        wraps and the float sums keep their precision. About 22 s of 64-sample
        blocks at 48 kHz; a 33 ms tick takes at most about 200 (32-sample
        blocks at 192 kHz). */
    static constexpr int maximumBlocks = 1 << 14;

    // Meter fields: added to by the audio thread, taken by the meter window's tick.
    std::array<std::atomic<float>, 2> sumSquares { 0.0f, 0.0f };
    std::array<std::atomic<bool>, 2> clipFlag { false, false };
    std::atomic<int> blockCount { 0 };

    // Window fields, saved with the state.
    std::atomic<int> editorHeight { defaultEditorHeight };
    std::atomic<int> settingsX { positionNotSet };
    std::atomic<int> settingsY { positionNotSet };
    std::atomic<bool> settingsOpen { false };
    KelvoAudioProcessorSettings* settingsWindow = nullptr; // message thread only

    juce::AudioProcessorValueTreeState parameterState;
    int stateVersion = 3;
    std::array<Preset, numPrograms> presets;
    std::array<ParameterInfo, Preset::maxValues> parameterInfos;
    std::atomic<int> currentPreset { 0 };
    int numParameters = Preset::maxValues;

    /** The meter atlas, decoded ahead of the meter window's context: started
        by the processor in the standalone application (whose window always
        opens) and by a new meter window that finds no atlas to draw from,
        taken at its context creation. One for the process: windows opened
        together (a host restoring a session) wait for the same decode. */
    brimwork_picture_preload& meterAtlas;

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    static bool isValidProgram (int index) noexcept;
    /** Sends the current slot's values (`index`) to the parameters (through
        the host), and keeps in the slot what the parameters took. */
    void pushPresetToParameters (int index);
    void readState (const std::string& text);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KelvoAudioProcessor)
};
