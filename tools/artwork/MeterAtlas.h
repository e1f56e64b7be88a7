#pragma once

#include <juce_graphics/juce_graphics.h>

/** The meter atlas the meter shader samples: a 2875 x 1900 picture of cells
    800 x 475. Columns: left stereo face, right stereo face, single face, and a
    475-pixel needle column. Rows: face with the over lamp off, the same face
    with it lit, the needle colour, the id map. The needle column holds the
    needle (row 1) and its shadow (row 2).
*/
class MeterAtlas
{
public:
    static constexpr int width = 2875; // three face cells and the needle column
    static constexpr int height = 1900; // four rows of 475
    static constexpr int needleColumnX = 2400; // after three 800-pixel face cells
    static constexpr int needlePictureSize = 475; // one face height square
    static constexpr int needleTopGap = 85; // rows above the needle's tip

    static juce::Image paint();

private:
    static juce::Image paintNeedle();
    static juce::Image paintShadow (const juce::Image& needle);
};
