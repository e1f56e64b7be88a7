#pragma once

#include <juce_core/juce_core.h>

/** One parameter as the windows see it, in parameter order. Message thread. */
struct ParameterInfo
{
    enum Kind
    {
        numeric = 1,
        onOff = 2
    };

    juce::String name;
    juce::String id;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float defaultValue = 0.0f; // built-in default, or the one saved in the settings file
    int kind = 0;

    /** The value in its own units as the parameter's 0..1 value. */
    float normalise (float value) const noexcept { return (value - minimum) / (maximum - minimum); }
};
