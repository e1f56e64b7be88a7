#include "BannerCaption.h"

#include "ArtworkFonts.h"
#include "PngFile.h"

namespace
{
constexpr int topRow = 4, bottomRow = 18; // the rows text may use
constexpr int redLevels = 17, greenLevels = 15; // 17 x 15 = 255 palette entries
constexpr float baseline = 15.6f; // puts accents at row 4 and descenders at row 18
constexpr float textHeight = 17.6f; // JUCE height of the italic sans
constexpr float starRadius = 5.4f; // fits a star into 11 columns

/** Draws `text` in the caption's italic, stretched or squeezed a little so its
    ink starts at column `first` and ends in column `last`. */
void drawFitted (juce::Graphics& g, const juce::String& text, int first, int last)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (ArtworkFonts::get (ArtworkFonts::Face::sansOblique, textHeight), text, 0.0f, baseline);
    juce::Path path;
    glyphs.createPath (path);
    const auto ink = path.getBounds();
    const auto scale = (float) (last + 1 - first) / ink.getWidth();
    path.applyTransform (juce::AffineTransform::translation (-ink.getX(), 0.0f).scaled (scale, 1.0f).translated ((float) first, 0.0f));
    g.fillPath (path);
}

void drawStar (juce::Graphics& g, int firstColumn)
{
    juce::Path star;
    star.addStar ({ (float) firstColumn + 5.5f, 10.8f }, 5, starRadius * 0.42f, starRadius); // a star 11 columns wide
    g.fillPath (star);
}
} // namespace

std::vector<float> BannerCaption::render (const juce::String& title, const juce::String& note, int titleEnd, int secondStar, int noteEnd)
{
    juce::Image image (juce::Image::SingleChannel, width, height, true);
    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        drawStar (g, 5); // columns 5-15
        drawFitted (g, title, 21, titleEnd);
        drawStar (g, secondStar);
        drawFitted (g, note, secondStar + 17, noteEnd);
    }

    std::vector<float> coverage ((size_t) (width * height));
    for (int y = topRow; y <= bottomRow; ++y)
        for (int x = 0; x < width; ++x)
            coverage[(size_t) (y * width + x)] = image.getPixelAt (x, y).getFloatAlpha();
    return coverage;
}

juce::MemoryBlock BannerCaption::png()
{
    // Red: the caption the strip shows; star 5-15, title 21-108, star 115-125,
    // note 132-424, then blank to the end of the 426-column period.
    const auto red = render ("KELVO METER", "Click the meter to open or close its settings.", 108, 115, 424);
    // Green: a second caption, never shown, reaching column 492.
    const auto green = render ("BRIMWORK AUDIO", "Drag a row of the settings window, or turn the wheel over it, to change its value.", 124, 131, 492);

    std::vector<juce::Colour> palette;
    for (int r = 0; r < redLevels; ++r)
        for (int gr = 0; gr < greenLevels; ++gr)
            palette.push_back (juce::Colour ((juce::uint8) (r * 255 / (redLevels - 1)), (juce::uint8) (gr * 255 / (greenLevels - 1)), 0));

    std::vector<juce::uint8> indices (red.size());
    for (size_t i = 0; i < red.size(); ++i)
        indices[i] = (juce::uint8) (juce::roundToInt (red[i] * (redLevels - 1)) * greenLevels + juce::roundToInt (green[i] * (greenLevels - 1)));

    return PngFile::palette (width, height, indices, palette);
}
