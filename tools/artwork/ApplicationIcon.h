#pragma once

#include <juce_graphics/juce_graphics.h>

/** The application icon the desktop shows for the standalone (menus, task bar,
    window lists): 256 x 256 with transparency, a simplified single meter face.
    Every stroke is at least 10 pixels wide so the dial, the red section and the
    needle still read at 16 pixels (one sixteenth of the size). The scale's
    angles are the single face's (MeterGeometry::single), so the icon's needle
    stands where the meter's would for the same level.
*/
class ApplicationIcon
{
public:
    static constexpr int size = 256; // the hicolor theme's largest raster size

    /** An ARGB image of the icon. */
    static juce::Image paint();
};
