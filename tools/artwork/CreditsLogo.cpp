#include "CreditsLogo.h"

#include "ArtworkFonts.h"
#include "PngFile.h"

#include <juce_graphics/juce_graphics.h>

int CreditsLogo::shineStart (int y)
{
    // Column 16 in the top row, leaning right, down to column 1 in the bottom row.
    return juce::roundToInt (16.0f - 15.0f * (float) y / (float) (height - 1));
}

juce::MemoryBlock CreditsLogo::png()
{
    juce::Image shape (juce::Image::SingleChannel, width, height, true);
    {
        juce::Graphics g (shape);
        g.setColour (juce::Colours::white);

        // The maker's name, fitted to the logo's width above a thin rule.
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (ArtworkFonts::get (ArtworkFonts::Face::sansBold, 36.0f), "Brimwork", 0.0f, 0.0f);
        juce::Path name;
        glyphs.createPath (name);
        name.applyTransform (name.getTransformToScaleToFit (juce::Rectangle<float> (4.0f, 4.0f, 140.0f, 30.0f), true));
        g.fillPath (name);

        // A meter-like rule under the name: a bar with a notch every 14 pixels.
        g.fillRect (4, 38, 142, 3);
        for (int x = 4; x <= 144; x += 14)
            g.fillRect (x, 35, 2, 3);
    }

    const std::vector<juce::Colour> palette = { juce::Colours::black, juce::Colour (255, 0, 0), juce::Colour (0, 255, 0), juce::Colour (255, 255, 0) };
    std::vector<juce::uint8> indices ((size_t) (width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto inLogo = shape.getPixelAt (x, y).getAlpha() >= 128;
            const auto inShine = x >= shineStart (y) && x < shineStart (y) + shineWidth;
            indices[(size_t) (y * width + x)] = (juce::uint8) ((inLogo ? 1 : 0) + (inShine ? 2 : 0)); // red + green = yellow
        }

    return PngFile::palette (width, height, indices, palette);
}
