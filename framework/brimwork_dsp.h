#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <mutex>
#include <vector>

/** The in-house processor base: the per-user settings file, an undo manager,
    a short in-memory log shown in the banner strip, and the bookkeeping of the
    processor's own parameter listeners.

    The derived processor points `apvts` at its parameter tree, calls
    initSettingsFile() once from its constructor and implements parameterChanged().
*/
class brimwork_dsp : public juce::AudioProcessor,
                     public juce::AudioProcessorValueTreeState::Listener
{
public:
    /** Number of lines the log keeps. */
    static constexpr int logLength = 20;

    /** Settings key of the window scale. */
    static constexpr const char* uiScaleKey = "UIScale";

    /** `settingsFileName`: the settings file's name without its suffix; the
        file lives in the folder named after the processor (getName()) inside
        the user's application data folder. Message thread. */
    brimwork_dsp (const BusesProperties& buses, const juce::String& settingsFileName);
    /** Message thread. */
    ~brimwork_dsp() override;

    /** Opens the per-user settings file and reads the stored window scale.
        Message thread, once, from the derived constructor. */
    void initSettingsFile();

    /** Stores the window scale and writes it to the settings file
        (storeSettings). Message thread. */
    void setUIScale (double scale);

    /** Writes keys to the settings file now. The file is read again first
        and the keys go on top of what it holds, so a key another instance
        (or process) wrote since is never dropped. A write that fails (a
        folder that cannot be written) keeps the values in memory and tries
        them again with the next write. Message thread. */
    void storeSettings (const juce::NamedValueSet& values);

    /** A number from the settings file (0 when the value is no number; the
        largest double of its sign for numbers beyond double's range).
        Message thread. */
    double settingsNumber (const juce::String& key);

    /** A scale from the settings file or a window, made safe to size windows
        with: -1 (not chosen) for anything that is not a positive finite
        number, else clamped to 0.5 .. 4. */
    static double boundedUIScale (double scale) noexcept;

    /** Adds a time-stamped line to the log ring and rebuilds logText.
        Message thread (state loading). */
    void logMessage (const juce::String& message);

    /** A copy of logText, taken under logMutex. Any thread (the render thread
        draws it). */
    juce::String getLogText() const;

    /** Registers this processor as listener of the parameter `id`. Message thread. */
    void addParameterListener (const juce::String& id);

    /** Removes every listener added with addParameterListener. Message thread. */
    void removeParameterListeners();

    juce::AudioProcessorValueTreeState* apvts = nullptr;
    double uiScale = -1.0; // message thread only
    juce::ApplicationProperties appProperties;
    juce::UndoManager undoManager;
    mutable std::mutex logMutex;
    juce::String logText; // guarded by logMutex
    std::array<juce::String, logLength> logLines;
    int logHead = 0;
    std::vector<juce::String> listenedParameterIds;

private:
    const juce::String settingsFileName;
    juce::NamedValueSet unsavedSettings; // written by storeSettings, not yet on disk

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (brimwork_dsp)
};
