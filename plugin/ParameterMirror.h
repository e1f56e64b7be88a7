#pragma once

#include "brimwork_relaxed.h"

#include <juce_core/juce_core.h>

/** The meter window's live copy of one parameter, which both windows draw
    from. In parameter order: nominal, damping, decay, stereo.

    `value` is written by the meter window's parameterChanged (whichever thread
    changed the parameter) and read by the render threads; `text` is replaced
    on the message thread and copied by the render threads under a small spin
    lock; `defaultValue` is written by the settings window (message thread).
*/
struct ParameterMirror
{
    brimwork::Relaxed<float> value { 0.5f };
    juce::String id;
    juce::String name;
    float minimum = 0.0f;
    float maximum = 1.0f;
    brimwork::Relaxed<float> defaultValue { 0.0f };
    bool isOnOff = false;

    /** The value as a 0..1 parameter value. Any thread. */
    float normalised() const noexcept { return (value.load() - minimum) / (maximum - minimum); }

    /** The value's display text (kept for the nominal level only). Any thread. */
    juce::String getText() const
    {
        const juce::SpinLock::ScopedLockType lock (textLock);
        return text;
    }

    /** Message thread. */
    void setText (const juce::String& newText)
    {
        const juce::SpinLock::ScopedLockType lock (textLock);
        text = newText;
    }

private:
    juce::String text;
    juce::SpinLock textLock;
};
