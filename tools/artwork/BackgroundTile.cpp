#include "BackgroundTile.h"

#include "PngFile.h"

#include <juce_graphics/juce_graphics.h>

namespace
{
const juce::Colour base (99, 99, 156); // the settings window's base colour
constexpr int levels = 33; // shades of the emboss, odd so the base is one of them
constexpr float depth = 0.16f; // brightness change at the emboss's strongest

/** The emblem: a dial arc with five marks and a needle, drawn as height. */
void drawEmblem (juce::Graphics& g, juce::Point<float> pivot, float radius)
{
    juce::Path arc;
    arc.addCentredArc (pivot.x, pivot.y, radius, radius, 0.0f, -0.8f, 0.8f, true);
    g.strokePath (arc, juce::PathStrokeType (radius * 0.12f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    for (int i = 0; i < 5; ++i)
    {
        const auto angle = -0.8f + 0.4f * (float) i;
        const juce::Line<float> mark (pivot.getPointOnCircumference (radius * 1.1f, angle), pivot.getPointOnCircumference (radius * 1.35f, angle));
        g.drawLine (mark, radius * 0.1f);
    }
    g.drawLine ({ pivot, pivot.getPointOnCircumference (radius * 1.2f, 0.35f) }, radius * 0.09f);
    g.fillEllipse (juce::Rectangle<float> (radius * 0.4f, radius * 0.4f).withCentre (pivot));
}
} // namespace

juce::MemoryBlock BackgroundTile::png()
{
    // Height map: one large emblem in the middle and a small one centred on the
    // corners, drawn in all nine neighbouring tiles so that it wraps.
    juce::Image height (juce::Image::SingleChannel, size, size, true);
    {
        juce::Graphics g (height);
        g.setColour (juce::Colours::white);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
            {
                const auto offset = juce::Point<float> ((float) (dx * size), (float) (dy * size));
                drawEmblem (g, offset + juce::Point<float> (64.0f, 80.0f), 30.0f);
                drawEmblem (g, offset + juce::Point<float> (0.0f, 12.0f), 12.0f);
            }
    }

    const auto at = [&] (int x, int y)
    { return height.getPixelAt ((x + size) % size, (y + size) % size).getFloatAlpha(); };

    std::vector<juce::Colour> palette;
    for (int i = 0; i < levels; ++i)
    {
        const auto light = depth * ((float) i / (float) (levels - 1) * 2.0f - 1.0f);
        palette.push_back (light >= 0 ? base.interpolatedWith (juce::Colours::white, light)
                                      : base.interpolatedWith (juce::Colours::black, -light));
    }

    std::vector<juce::uint8> indices ((size_t) (size * size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            // Light from the upper left: rising edges facing it are lighter.
            const auto slope = (at (x - 1, y - 1) - at (x + 1, y + 1)) * 0.5f;
            const auto level = juce::jlimit (0, levels - 1, juce::roundToInt ((1.0f - slope) * 0.5f * (float) (levels - 1)));
            indices[(size_t) (y * size + x)] = (juce::uint8) level;
        }

    return PngFile::palette (size, size, indices, palette);
}
