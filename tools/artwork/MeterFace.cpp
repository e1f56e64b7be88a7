/*
 * Paints one atlas cell in the variant asked for: a dial with its lamp off or lit, the needle's
 * colour, or the map of where needle and shadow may appear. A dial is built in three steps: frame
 * and window pixel by pixel, then the printed and raised parts clipped to the window, then the
 * glass reflection over them. The layers share the same geometry, window distance, reflection and
 * cover size, so they line up when the shader combines them. Nothing is kept between calls.
 */
#include "MeterFace.h"

#include "ArtworkFonts.h"

#include <cmath>

namespace
{
using juce::Colour;
using juce::Point;

const Colour ink (28, 26, 24); // printed scale ink, nearly black
const Colour redInk (192, 34, 28); // the red section of the scale
const Colour creamCentre (247, 237, 206); // the backlit window at its brightest

float clamp01 (float v) { return juce::jlimit (0.0f, 1.0f, v); }

/** Distance of point p inside the rounded rectangle (negative outside). */
float insideRoundedRect (Point<float> p, juce::Rectangle<float> r, float corner)
{
    // How far the point lies beyond the inner core, the rectangle shrunk by the corner radius on
    // each side. Both values are negative inside the core.
    const auto qx = std::abs (p.x - r.getCentreX()) - (r.getWidth() * 0.5f - corner);
    const auto qy = std::abs (p.y - r.getCentreY()) - (r.getHeight() * 0.5f - corner);
    const auto outside = std::hypot (juce::jmax (qx, 0.0f), juce::jmax (qy, 0.0f));
    // For a 100 x 60 rectangle with corner 10, the centre has qx = -40 and qy = -20, which gives
    // 10 - 0 + 20 = 30, the distance to the nearest side. A point in the middle of the right side
    // has qx = 10 and gives 0.
    return corner - outside - juce::jmin (juce::jmax (qx, qy), 0.0f);
}

float windowInside (const MeterGeometry& geometry, float x, float y)
{
    return insideRoundedRect ({ x, y }, geometry.window, MeterGeometry::windowCorner);
}

/** Strength 0..1 of the cover glass's reflection: a broad curved sheen over the
    upper left of the window, soft at its rim. */
float glassReflection (const MeterGeometry& geometry, float x, float y)
{
    // The sheen is an ellipse centred above the window's top edge, so only its lower part falls on
    // the glass, reaching about half way down. The result is not limited to the window; paintFace
    // masks it itself.
    const auto& w = geometry.window;
    const auto dx = (x - (w.getX() + 0.15f * w.getWidth())) / (0.8f * w.getWidth());
    const auto dy = (y - (w.getY() - 0.55f * w.getHeight())) / (1.05f * w.getHeight());
    const auto e = std::sqrt (dx * dx + dy * dy);
    const auto fadeRight = clamp01 (1.1f - (x - w.getX()) / w.getWidth());
    // Full strength up to e = 0.92, then a ramp down to nothing at the rim, e = 1.
    return clamp01 ((1.0f - e) / 0.08f) * fadeRight;
}

// The weight is clamped here, so callers may pass raw distances such as inside + 0.5.
Colour mix (Colour a, Colour b, float t) { return a.interpolatedWith (b, clamp01 (t)); }

// Lays the text out at the origin to measure it, then moves its box onto the centre. The text
// stays upright wherever it sits on the arc.
void drawCentredText (juce::Graphics& g, const juce::String& text, const juce::Font& font, Point<float> centre)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    const auto box = glyphs.getBoundingBox (0, -1, true);
    glyphs.moveRangeOfGlyphs (0, -1, centre.x - box.getCentreX(), centre.y - box.getCentreY());
    glyphs.draw (g);
}

void drawRadialLine (juce::Graphics& g, const MeterGeometry& geometry, float angle, float from, float to, float thickness)
{
    g.drawLine ({ geometry.pointAt (angle, from), geometry.pointAt (angle, to) }, thickness);
}

// Uses the same rectangle and corner as windowInside, so the clip follows the edge that the pixel
// loops compute.
juce::Path windowPath (const MeterGeometry& geometry)
{
    juce::Path path;
    path.addRoundedRectangle (geometry.window, MeterGeometry::windowCorner);
    return path;
}

// Radii on the single face (the stereo faces add their pivots' extra depth).
constexpr float percentArcRadius = 292.0f;
// Long ticks reach 330 + 34 = 364, which leaves 26 to the centres of the numbers at 390.
constexpr float arcRadius = 330.0f;
constexpr float redBandWidth = 12.0f;
constexpr float majorTickLength = 34.0f;
constexpr float minorTickLength = 22.0f;
constexpr float numberRadius = 390.0f;
// Shared by paintPivotCover and paintIdMap, so the shadow mask follows the drawn cover when this
// changes.
constexpr float pivotCoverRise = 62.0f; // how far the cover reaches above the window's bottom edge
} // namespace

juce::Image MeterFace::paint (const MeterGeometry& geometry, Layer layer)
{
    switch (layer)
    {
        case Layer::lampOff:
            return paintFace (geometry, false);
        case Layer::lampLit:
            return paintFace (geometry, true);
        case Layer::needleColour:
            return paintNeedleColour (geometry);
        case Layer::idMap:
            return paintIdMap (geometry);
    }
    return {};
}

juce::Image MeterFace::paintFace (const MeterGeometry& geometry, bool lampLit)
{
    juce::Image image (juce::Image::ARGB, MeterGeometry::cellWidth, MeterGeometry::cellHeight, true);
    // Both lamp states start from this seed and draw one number per pixel, so their frames match
    // exactly and only the lamp changes between them.
    juce::Random grain (19); // fixed seed: the frame's moulded grain is the same on every run
    const auto& w = geometry.window;

    {
        // The inner scope releases the pixel access before a Graphics draws on the same image.
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < image.getHeight(); ++y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto px = (float) x + 0.5f, py = (float) y + 0.5f;
                const auto inside = windowInside (geometry, px, py);

                // Frame: dark moulding, a little lighter at the top, with fine grain.
                auto frame = mix (Colour (44, 42, 40), Colour (24, 23, 22), py / (float) image.getHeight());
                // The factor stays between 0.98 and 1.02. The number is drawn even where the
                // window will hide the frame, which keeps the sequence independent of the window's
                // shape.
                frame = frame.withMultipliedBrightness (1.0f + 0.04f * (grain.nextFloat() - 0.5f));

                // Bevel of the opening: lit where it faces up, shaded where it faces down.
                if (inside < 0.0f && inside > -8.0f)
                {
                    // Differences across one pixel give the direction in which the distance grows,
                    // which is towards the window.
                    const auto gx = windowInside (geometry, px + 0.5f, py) - windowInside (geometry, px - 0.5f, py);
                    const auto gy = windowInside (geometry, px, py + 0.5f) - windowInside (geometry, px, py - 0.5f);
                    const auto facing = -0.3f * gx - 0.95f * gy; // light from above, slightly left
                    // Fades from 1 at the window's edge to 0 eight pixels out, where the bevel
                    // runs into the flat frame.
                    const auto bevel = 1.0f + inside / 8.0f;
                    frame = facing < 0 ? frame.withMultipliedBrightness (1.0f - 0.5f * bevel * facing)
                                       : mix (frame, Colour (110, 106, 100), 0.55f * bevel * facing);
                }

                // Window: backlit cream, brightest above the middle, with the frame's
                // shadow along its top and left edges.
                const auto dx = (px - w.getCentreX()) / (0.62f * w.getWidth());
                const auto dy = (py - (w.getY() + 0.42f * w.getHeight())) / (0.85f * w.getHeight());
                // The weight is 0 at the brightest point and grows with the square of the
                // distance. At the right edge, level with that point, it is (0.5 / 0.62) squared,
                // about 0.65.
                auto dial = mix (creamCentre, Colour (214, 196, 150), dx * dx + dy * dy);
                const auto shade = 0.30f * std::exp (-(py - w.getY()) / 10.0f) + 0.22f * std::exp (-(px - w.getX()) / 10.0f)
                                   + 0.18f * std::exp (-inside / 2.5f);
                // The exponentials grow past 1 outside the window, so the cap keeps the brightness
                // factor at 0.5 or more.
                dial = dial.withMultipliedBrightness (1.0f - juce::jmin (shade, 0.5f));

                // Blends across one pixel for a smooth edge: all frame at -0.5, half of each at 0,
                // all dial at 0.5.
                pixels.setPixelColour (x, y, mix (frame, dial, inside + 0.5f));
            }
        }
    }

    {
        juce::Graphics g (image);
        // Everything drawn next stops at the window's edge, including the lamp's glow and the
        // lower part of the pivot cover, a full circle. The cover comes last because it lies over
        // the dial.
        g.reduceClipRegion (windowPath (geometry));
        paintScale (g, geometry);
        paintLegend (g, geometry);
        paintLamp (g, geometry, lampLit);
        paintPivotCover (g, geometry);
    }

    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto px = (float) x + 0.5f, py = (float) y + 0.5f;
            // Applied after the printing so that the glass lies over it, adding at most 9 % white.
            // The window term fades it out over the same one-pixel edge as the dial.
            const auto reflection = 0.09f * glassReflection (geometry, px, py) * clamp01 (windowInside (geometry, px, py) + 0.5f);
            if (reflection > 0.0f)
                pixels.setPixelColour (x, y, mix (pixels.getPixelColour (x, y), juce::Colours::white, reflection));
        }
    }

    return image;
}

void MeterFace::paintScale (juce::Graphics& g, const MeterGeometry& geometry)
{
    const auto zeroAngle = geometry.angleForDecibels (0.0f);
    const auto end = geometry.endAngle();
    const auto& pivot = geometry.pivot;

    // Percentage scale inside the main arc: 100 % is 0 on the main scale.
    g.setColour (ink.withAlpha (0.75f));
    const auto percentRadius = geometry.radius (percentArcRadius);
    juce::Path percentArc;
    percentArc.addCentredArc (pivot.x, pivot.y, percentRadius, percentRadius, 0.0f, -end, zeroAngle, true);
    g.strokePath (percentArc, juce::PathStrokeType (1.4f));
    const auto smallFont = ArtworkFonts::get (ArtworkFonts::Face::sansCondensed, 15.0f);
    for (int percent = 0; percent <= 100; percent += 20)
    {
        // Percentages are linear in the needle's value, so the marks are evenly spaced, unlike the
        // decibel marks. 0 % lies at minus half of radiansPerValue and 100 % at the value for 0
        // dB.
        const auto angle = ((float) percent / 100.0f * MeterGeometry::valueForDecibels (0.0f) - 0.5f) * geometry.radiansPerValue;
        drawRadialLine (g, geometry, angle, percentRadius - 8.0f, percentRadius, 1.6f);
        drawCentredText (g, juce::String (percent), smallFont, geometry.pointAt (angle, percentRadius - 20.0f));
    }
    drawCentredText (g, "%", smallFont, geometry.pointAt (zeroAngle + 0.07f, percentRadius - 20.0f));

    // Main arc: black up to 0, then a red band to the right end.
    const auto r = geometry.radius (arcRadius);
    g.setColour (ink);
    juce::Path arc;
    arc.addCentredArc (pivot.x, pivot.y, r, r, 0.0f, -end, zeroAngle, true);
    g.strokePath (arc, juce::PathStrokeType (2.2f));

    g.setColour (redInk);
    juce::Path band;
    const auto outer = r + redBandWidth;
    // The last argument is the hole's share of the outer radius. With r = 330 the band runs from
    // 329 to 342, so it overlaps the line of the main arc and leaves no gap.
    band.addPieSegment (pivot.x - outer, pivot.y - outer, 2 * outer, 2 * outer, zeroAngle, end, (r - 1.0f) / outer);
    g.fillPath (band);

    // Marks: labelled ones long, the unlabelled -2, -1, +1, +2 short.
    struct Mark
    {
        float dB;
        const char* label;
    };
    const Mark marks[] = { { -20, "20" }, { -10, "10" }, { -7, "7" }, { -5, "5" }, { -3, "3" }, { -2, nullptr }, { -1, nullptr }, { 0, "0" }, { 1, nullptr }, { 2, nullptr }, { 3, "3" } };
    const auto numberFont = ArtworkFonts::get (ArtworkFonts::Face::sans, 33.0f);

    for (const auto& mark : marks)
    {
        const auto angle = geometry.angleForDecibels (mark.dB);
        // 0 itself counts as red, because the band starts there.
        g.setColour (mark.dB >= 0 ? redInk : ink);
        const auto length = mark.label != nullptr ? majorTickLength : minorTickLength;
        // Starts one unit inside the arc so that tick and line join. Lengths are added after
        // geometry.radius, so ticks are equally long on every face.
        drawRadialLine (g, geometry, angle, r - 1.0f, r + length, mark.label != nullptr ? 3.2f : 2.4f);
        if (mark.label != nullptr)
            drawCentredText (g, mark.label, numberFont, geometry.pointAt (angle, geometry.radius (numberRadius)));
    }

    // Minus and plus beyond the ends of the arc.
    const auto signRadius = r + 20.0f, signAngle = end + 0.085f, half = 8.0f;
    // Both signs sit at the same angle beyond the ends of the arc, but their bars are drawn level
    // instead of turned with it.
    const auto minus = geometry.pointAt (-signAngle, signRadius), plus = geometry.pointAt (signAngle, signRadius);
    g.setColour (ink);
    g.drawLine (minus.x - half, minus.y, minus.x + half, minus.y, 3.0f);
    g.setColour (redInk);
    g.drawLine (plus.x - half, plus.y, plus.x + half, plus.y, 3.0f);
    g.drawLine (plus.x, plus.y - half, plus.x, plus.y + half, 3.0f);
}

void MeterFace::paintLegend (juce::Graphics& g, const MeterGeometry& geometry)
{
    g.setColour (ink);
    // The legend follows the pivot sideways, but its height in the cell is fixed.
    drawCentredText (g, "VU", ArtworkFonts::get (ArtworkFonts::Face::sansBold, 64.0f), { geometry.pivot.x, 262.0f });

    auto makerFont = ArtworkFonts::get (ArtworkFonts::Face::sans, 15.0f);
    makerFont.setExtraKerningFactor (0.3f);
    g.setColour (ink.withAlpha (0.8f));
    drawCentredText (g, "KELVO", makerFont, { geometry.pivot.x, 306.0f });
}

// Paints from back to front: glow, bezel, lens, highlight, caption. The state changes the glow,
// the lens colours and the highlight's strength; bezel and caption are the same in both.
void MeterFace::paintLamp (juce::Graphics& g, const MeterGeometry& geometry, bool lit)
{
    const Point<float> centre (geometry.lampX, MeterGeometry::lampY);
    const auto radius = MeterGeometry::lampRadius;
    const auto disc = [&] (float r)
    { return juce::Rectangle<float> (2 * r, 2 * r).withCentre (centre); };

    if (lit)
    {
        // Glow spilling onto the dial.
        g.setGradientFill ({ Colour (255, 60, 30).withAlpha (0.55f), centre, Colour (255, 60, 30).withAlpha (0.0f), centre.translated (radius * 4.0f, 0.0f), true });
        // The gradient reaches zero alpha exactly at this circle's edge, so the glow ends without
        // a visible rim.
        g.fillEllipse (disc (radius * 4.0f));
    }

    // Bezel ring with its shadow on the dial.
    juce::Path bezel;
    bezel.addEllipse (disc (radius + 4.0f));
    // The shadow goes down before the bezel is filled, so only the part outside the ring remains
    // visible.
    juce::DropShadow (juce::Colours::black.withAlpha (0.45f), 6, { 1, 2 }).drawForPath (g, bezel);
    g.setGradientFill ({ Colour (120, 118, 114), centre.translated (0, -radius), Colour (26, 25, 24), centre.translated (0, radius), false });
    g.fillPath (bezel);

    // Lens: deep ruby when off, glowing red-orange when lit.
    const auto lensCentre = centre.translated (-4.0f, -5.0f);
    if (lit)
        g.setGradientFill ({ Colour (255, 226, 190), lensCentre, Colour (214, 30, 18), centre.translated (radius, radius * 0.4f), true });
    else
        g.setGradientFill ({ Colour (128, 42, 36), lensCentre, Colour (40, 10, 9), centre.translated (radius, radius * 0.4f), true });
    // Four units smaller than the bezel, which leaves a ring of that width around the lens.
    g.fillEllipse (disc (radius));

    // Specular highlight of the lens.
    g.setColour (juce::Colours::white.withAlpha (lit ? 0.55f : 0.35f));
    g.fillEllipse (juce::Rectangle<float> (9.0f, 5.0f).withCentre (centre.translated (-5.0f, -8.0f)));

    g.setColour (ink);
    drawCentredText (g, "peak", ArtworkFonts::get (ArtworkFonts::Face::sans, 20.0f), centre.translated (0.0f, radius + 18.0f));
}

void MeterFace::paintPivotCover (juce::Graphics& g, const MeterGeometry& geometry)
{
    const auto& pivot = geometry.pivot;
    // Puts the top of the circle 62 above the window's bottom whatever the pivot's depth. A pivot
    // 100 below the bottom gives a radius of 162; a deeper one gives a larger, flatter curve with
    // the same rise.
    const auto radius = pivot.y - MeterGeometry::windowBottom + pivotCoverRise;
    juce::Path cover;
    cover.addEllipse (juce::Rectangle<float> (2 * radius, 2 * radius).withCentre (pivot));

    // Shifted upwards, so the shadow falls on the dial above the cover.
    juce::DropShadow (juce::Colours::black.withAlpha (0.5f), 16, { 0, -3 }).drawForPath (g, cover);
    const auto top = pivot.y - radius;
    g.setGradientFill ({ Colour (64, 62, 60), { pivot.x, top }, Colour (18, 18, 18), { pivot.x, MeterGeometry::windowBottom }, false });
    g.fillPath (cover);

    // A catch of light along the cover's rounded top edge.
    g.setColour (juce::Colours::white.withAlpha (0.22f));
    g.strokePath (cover, juce::PathStrokeType (1.5f));

    auto brandFont = ArtworkFonts::get (ArtworkFonts::Face::sans, 13.0f);
    brandFont.setExtraKerningFactor (0.35f);
    g.setColour (Colour (150, 146, 138));
    drawCentredText (g, "BRIMWORK", brandFont, { pivot.x, MeterGeometry::windowBottom - 26.0f });
}

// Holds no needle shape: each pixel has the colour a needle would show if it passed there, lighter
// under the reflection.
juce::Image MeterFace::paintNeedleColour (const MeterGeometry& geometry)
{
    juce::Image image (juce::Image::ARGB, MeterGeometry::cellWidth, MeterGeometry::cellHeight, true);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    const Colour needleBlack (16, 16, 17), reflected (118, 118, 124); // the glass's reflection on a black needle

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            pixels.setPixelColour (x, y, mix (needleBlack, reflected, glassReflection (geometry, (float) x + 0.5f, (float) y + 0.5f)));

    return image;
}

juce::Image MeterFace::paintIdMap (const MeterGeometry& geometry)
{
    juce::Image image (juce::Image::ARGB, MeterGeometry::cellWidth, MeterGeometry::cellHeight, true);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    const auto& w = geometry.window;
    // The same radius as in paintPivotCover; a different one would let the shadow fall on the
    // cover or stop short of it.
    const auto coverRadius = geometry.pivot.y - MeterGeometry::windowBottom + pivotCoverRise;
    const Point<float> lamp (geometry.lampX, MeterGeometry::lampY);

    constexpr float softEdge = 2.5f; // width of the soft ramp at every edge
    constexpr float noShadowBand = 12.0f; // along the window's left and top edges

    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const Point<float> p ((float) x + 0.5f, (float) y + 0.5f);
            // 0 at the window's edge and 1 from 2.5 pixels inside; one pixel inside gives 0.4.
            const auto needle = clamp01 (windowInside (geometry, p.x, p.y) / softEdge);
            // Uses the nearer of the left and top edges: 0 up to 12 pixels from it, 1 from 14.5.
            const auto awayFromEdges = clamp01 ((juce::jmin (p.x - w.getX(), p.y - w.getY()) - noShadowBand) / softEdge);
            const auto offCover = clamp01 ((p.getDistanceFrom (geometry.pivot) - coverRadius - 2.0f) / softEdge);
            // Starts 10 pixels outside the lens, which clears the bezel's 4-pixel ring as well.
            const auto offLamp = clamp01 ((p.getDistanceFrom (lamp) - MeterGeometry::lampRadius - 10.0f) / softEdge);
            // A product, so any one mask at 0 removes the shadow, and the shadow is never stronger
            // than the needle mask.
            const auto shadow = needle * awayFromEdges * offCover * offLamp;
            // Red carries the shadow's strength and blue the needle's. Cover and lamp hold back
            // only the shadow; the needle value depends on the window alone.
            pixels.setPixelColour (x, y, Colour::fromFloatRGBA (shadow, 0.0f, needle, 1.0f));
        }
    }

    return image;
}
