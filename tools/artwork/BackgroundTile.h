#pragma once

#include <juce_core/juce_core.h>

/** The settings window's background tile: 128 x 128, an 8-bit palette PNG of a
    purple-grey field (99, 99, 156) with a faint embossed emblem (a small meter
    dial), seamless when repeated.
*/
class BackgroundTile
{
public:
    static constexpr int size = 128;

    static juce::MemoryBlock png();
};
