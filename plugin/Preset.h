#pragma once

#include "brimwork_relaxed.h"

#include <juce_core/juce_core.h>

#include <array>

/** One program slot: its name and the four parameter values in their own units
    (nominal dB, rise speed, decay speed, stereo 0/1), in parameter order.

    The values are read by the audio thread while the message thread (or a host
    automating a parameter) writes them, hence the relaxed atomics; the name is
    touched on the message thread only.
*/
struct Preset
{
    static constexpr int maxValues = 4;

    juce::String name;
    std::array<brimwork::Relaxed<float>, maxValues> values { -18.0f, 3.0f, 5.0f, 0.0f };
};
