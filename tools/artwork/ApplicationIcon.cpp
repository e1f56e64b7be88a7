#include "ApplicationIcon.h"

#include "MeterGeometry.h"

namespace
{
using juce::Colour;
using juce::Point;

// The meter face's colours (MeterFace.cpp): frame moulding, backlit window, inks.
const Colour frameTop (44, 42, 40), frameBottom (24, 23, 22);
const Colour creamCentre (247, 237, 206), creamRim (214, 196, 150);
const Colour ink (28, 26, 24), redInk (192, 34, 28);

// Icon pixels (the icon is 256 x 256).
constexpr float frameInset = 8.0f; // transparent margin round the frame, as desktop icons leave
constexpr float frameCorner = 40.0f;
constexpr float windowInset = 26.0f; // frame width left and right
constexpr float windowTop = 46.0f;
constexpr float windowBottom = 214.0f;
constexpr float windowCorner = 14.0f;
const Point<float> pivot { 128.0f, 206.0f }; // near the window's bottom edge, under the pivot cover
constexpr float arcRadius = 128.0f;
constexpr float arcWidth = 10.0f;
constexpr float redBandWidth = 16.0f; // wider than the black arc, as on the face
constexpr float tickLength = 22.0f;
constexpr float tickWidth = 10.0f;
constexpr float needleLength = 150.0f; // past the arc, up to the ticks' tips
constexpr float needleWidth = 10.0f;
constexpr float pivotCoverRadius = 34.0f;
constexpr float needleDecibels = -2.0f; // a lively reading just below the red section
const float majorTicks[] = { -20.0f, -10.0f, -5.0f, 0.0f, 3.0f }; // five of the face's labelled marks

juce::Path arc (float fromAngle, float toAngle, float radius)
{
    juce::Path path;
    path.addCentredArc (pivot.x, pivot.y, radius, radius, 0.0f, fromAngle, toAngle, true);
    return path;
}

Point<float> at (float angle, float radius)
{
    return { pivot.x + radius * std::sin (angle), pivot.y - radius * std::cos (angle) };
}
} // namespace

juce::Image ApplicationIcon::paint()
{
    const auto geometry = MeterGeometry::single();
    const auto full = (float) size;
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);

    const juce::Rectangle<float> frame (frameInset, frameInset, full - 2.0f * frameInset, full - 2.0f * frameInset);
    g.setGradientFill ({ frameTop, { 0.0f, frame.getY() }, frameBottom, { 0.0f, frame.getBottom() }, false });
    g.fillRoundedRectangle (frame, frameCorner);

    const juce::Rectangle<float> window (windowInset, windowTop, full - 2.0f * windowInset, windowBottom - windowTop);
    juce::Path windowPath;
    windowPath.addRoundedRectangle (window, windowCorner);
    g.setGradientFill ({ creamCentre, { window.getCentreX(), window.getY() + 0.4f * window.getHeight() }, creamRim, window.getBottomLeft(), true });
    g.fillPath (windowPath);
    g.reduceClipRegion (windowPath);

    // The arc black up to 0 VU, then the red band to full deflection, as on the face.
    const auto zeroAngle = geometry.angleForDecibels (0.0f);
    g.setColour (ink);
    g.strokePath (arc (-geometry.endAngle(), zeroAngle, arcRadius), juce::PathStrokeType (arcWidth));
    g.setColour (redInk);
    g.strokePath (arc (zeroAngle, geometry.endAngle(), arcRadius + 0.5f * (redBandWidth - arcWidth)), juce::PathStrokeType (redBandWidth));

    for (auto dB : majorTicks)
    {
        const auto angle = geometry.angleForDecibels (dB);
        g.setColour (dB >= 0.0f ? redInk : ink);
        g.drawLine ({ at (angle, arcRadius), at (angle, arcRadius + tickLength) }, tickWidth);
    }

    g.setColour (ink);
    g.drawLine ({ pivot, at (geometry.angleForDecibels (needleDecibels), needleLength) }, needleWidth);

    g.setGradientFill ({ Colour (64, 62, 60), pivot.translated (0.0f, -pivotCoverRadius), frameBottom, pivot, false });
    g.fillEllipse (juce::Rectangle<float> (2.0f * pivotCoverRadius, 2.0f * pivotCoverRadius).withCentre (pivot));
    return image;
}
