#pragma once

#include "KelvoParameters.h"
#include "brimwork_relaxed.h"

#include <juce_core/juce_core.h>

#include <array>

/** One program slot: its name and the parameter values in their own units
    (nominal dB, rise speed, decay speed, stereo 0/1), in parameter order
    (KelvoParameters::Index).

    The values are read by the audio thread while the message thread (or a host
    automating a parameter) writes them, hence the relaxed atomics; the name is
    touched on the message thread only.
*/
struct Preset
{
    static constexpr int maxValues = static_cast<int> (KelvoParameters::count);
    using Values = std::array<brimwork::Relaxed<float>, KelvoParameters::count>;

    juce::String name;
    Values values = builtInValues();

    /** Every parameter at its built-in default. */
    static Values builtInValues() noexcept
    {
        Values v;

        for (size_t i = 0; i < v.size(); ++i)
            v[i] = KelvoParameters::declarations[i].defaultValue;

        return v;
    }
};
