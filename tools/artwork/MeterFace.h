#pragma once

#include "MeterGeometry.h"

/** Paints one face cell (800 x 475) of the meter atlas: the face itself with the
    over lamp off or lit, the colour the needle takes over the face, or the id
    map that tells the shader where the needle and its shadow may appear.
*/
class MeterFace
{
public:
    enum class Layer
    {
        lampOff,
        lampLit,
        needleColour,
        idMap
    };

    /** An opaque cell-sized image of the given layer. */
    static juce::Image paint (const MeterGeometry& geometry, Layer layer);

private:
    static juce::Image paintFace (const MeterGeometry& geometry, bool lampLit);
    static juce::Image paintNeedleColour (const MeterGeometry& geometry);
    static juce::Image paintIdMap (const MeterGeometry& geometry);

    static void paintScale (juce::Graphics& g, const MeterGeometry& geometry);
    static void paintLegend (juce::Graphics& g, const MeterGeometry& geometry);
    static void paintLamp (juce::Graphics& g, const MeterGeometry& geometry, bool lit);
    static void paintPivotCover (juce::Graphics& g, const MeterGeometry& geometry);
};
