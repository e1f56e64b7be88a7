#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>

/** Where things sit on one face cell of the meter atlas, in cell pixels (x from
    the cell's left edge, y down from its top edge; pixel (i, j) covers
    [i, i + 1] x [j, j + 1]). The pivots and angles are the ones the meter
    shader turns the needle about, so the scale drawn here is where the needle
    points.
*/
struct MeterGeometry
{
    static constexpr int cellWidth = 800; // one face cell of the atlas
    static constexpr int cellHeight = 475; // face aspect 32:19

    juce::Rectangle<float> window; // the cream window's pixel edges
    juce::Point<float> pivot; // may lie below the cell
    float radiansPerValue = 0; // needle angle = (value - 0.5) * radiansPerValue
    float lampX = 0; // centre of the over lamp

    /** The single meter: pivot at u 0.5, 0.04 face heights below the cell. */
    static MeterGeometry single()
    {
        return { windowBetween (61, 739), { 400.0f, cellHeight * 1.04f }, 1.47f, 661.0f };
    }

    /** Left of the stereo pair: window towards the right edge, pivot at
        u 0.5387, 0.10 face heights below the cell. */
    static MeterGeometry stereoLeft()
    {
        return { windowBetween (64, 777), { 0.5387f * cellWidth, cellHeight * 1.1f }, 1.445f, 699.0f };
    }

    /** Right of the stereo pair: window towards the left edge, pivot at u 0.4535. */
    static MeterGeometry stereoRight()
    {
        return { windowBetween (17, 731), { 0.4535f * cellWidth, cellHeight * 1.1f }, 1.445f, 653.0f };
    }

    /** Needle value for a level in dB: 0 dB on the scale is the value 10^(-3/20),
        +3 dB is full deflection. */
    static float valueForDecibels (float dB) { return std::pow (10.0f, (dB - 3.0f) / 20.0f); }

    /** Clockwise angle from vertical, in radians, at which the needle shows `dB`. */
    float angleForDecibels (float dB) const { return (valueForDecibels (dB) - 0.5f) * radiansPerValue; }

    /** Largest deflection either side of vertical (needle value 0 or 1). */
    float endAngle() const { return 0.5f * radiansPerValue; }

    /** The point `radius` pixels from the pivot at clockwise angle `angle`. */
    juce::Point<float> pointAt (float angle, float radius) const
    {
        return { pivot.x + radius * std::sin (angle), pivot.y - radius * std::cos (angle) };
    }

    /** Radius that puts a scale element at the same height on every face: the
        stereo pivots lie lower, so their radii grow by the extra depth. */
    float radius (float singleFaceRadius) const { return singleFaceRadius + pivot.y - cellHeight * 1.04f; }

    static constexpr float windowTop = 32.0f; // frame above the window
    static constexpr float windowBottom = 448.0f; // frame below the window
    static constexpr float windowCorner = 14.0f; // rounded corners of the window
    static constexpr float lampY = 390.0f; // over lamp, lower right
    static constexpr float lampRadius = 15.0f;

private:
    static juce::Rectangle<float> windowBetween (int firstColumn, int columnAfterLast)
    {
        return { (float) firstColumn, windowTop, (float) (columnAfterLast - firstColumn), windowBottom - windowTop };
    }
};
