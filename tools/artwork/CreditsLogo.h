#pragma once

#include <juce_core/juce_core.h>

/** The maker's logo for the settings window: 148 x 46, an 8-bit palette PNG of
    four colours. Red marks the logo's shape, green the shine band the shader
    sweeps across it (a parallelogram over columns 16-94 at the top and 1-79 at
    the bottom), so pixels are black, red, green or yellow (both).
*/
class CreditsLogo
{
public:
    static constexpr int width = 148;
    static constexpr int height = 46;

    static juce::MemoryBlock png();

    /** First column of the shine band in row y; the band is 79 columns wide. */
    static int shineStart (int y);
    static constexpr int shineWidth = 79;
};
