#pragma once

#include "MeterNeedleFootprint.h"
#include "MeterRaster.h"

#include <array>
#include <memory>
#include <vector>

/** The meters of a window that draws without OpenGL, as one picture of the
    viewport's size kept between frames: the faces drawn when their size,
    place or transition value changes (once with the lamps off and once lit,
    mixed where they differ when a lamp changes), and per frame the needles
    shaded again only where they stood and where they stand now.

    Message thread (the window paints with JUCE's own graphics).
*/
class MeterSoftwareFrame
{
public:
    /** Everything a frame of the meters depends on. */
    struct Meters
    {
        std::array<MeterRaster::Uniforms, 2> meter;
        bool twoMeters = false;
        /** Device column where the second meter takes over (its quad covers
            the columns from there on). */
        int firstMeterEnd = 0;
        /** The meters' area, device pixels, lower left origin; the rest of
            the viewport is the dark surround unless the meters fill it. */
        juce::Rectangle<int> area;
        bool whole = true;
    };

    MeterSoftwareFrame (std::shared_ptr<const MeterRaster> raster, MeterNeedleFootprint footprint);

    /** Brings the picture to `meters` in a viewport of width x height device
        pixels; returns what changed, in the picture's own coordinates (top
        left origin). */
    const juce::RectangleList<int>& draw (const Meters&, int width, int height);

    /** The frame as last drawn (RGB, top row first). */
    const juce::Image& picture() const noexcept { return frame; }

private:
    /** What the kept faces were drawn for: everything but the needles' angles and the lamps. */
    bool sameFaces (const Meters&, int width, int height) const noexcept;
    void drawFaces (const Meters&, int width, int height);
    /** The face at the lamps' brightness within `area` (picture coordinates). */
    void mixLamp (juce::Rectangle<int> area, float brightness);
    /** The needles' rectangles at the meters' present angles (device pixels, lower left origin). */
    void placeNeedles (const Meters&);

    std::shared_ptr<const MeterRaster> raster;
    MeterNeedleFootprint footprint;
    juce::Image frame, face, faceOff, faceOn;
    Meters drawn;
    bool facesDrawn = false;
    /** faceOff and faceOn are kept (not mid-transition). */
    bool lampPair = false;
    std::array<float, 2> lampShown { 0.0f, 0.0f };
    /** Where the lit faces differ from the unlit ones, per meter (picture coordinates). */
    std::array<juce::Rectangle<int>, 2> lampArea;
    std::array<std::vector<juce::Rectangle<int>>, 2> needles, needlesBefore;
    juce::RectangleList<int> changed;
};
