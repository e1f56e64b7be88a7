// Regenerates every picture the plug-in draws from, and the byte-array sources
// the framework embeds, under the folder given as the only argument (the
// repository root, or a scratch folder to compare against it).

#include "ApplicationIcon.h"
#include "BackgroundTile.h"
#include "BannerCaption.h"
#include "BuiltInFont.h"
#include "ByteArraySource.h"
#include "CreditsLogo.h"
#include "MeterAtlas.h"
#include "PngFile.h"

#include <iostream>

namespace
{
// Creates the target folder first, so an empty output root works. A failure is reported here, and
// the caller only has to stop.
bool save (const juce::File& file, const juce::MemoryBlock& bytes)
{
    file.getParentDirectory().createDirectory();
    if (file.replaceWithData (bytes.getData(), bytes.getSize()))
        return true;
    std::cerr << "Could not write " << file.getFullPathName() << "\n";
    return false;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 3)
    {
        std::cerr << "usage: kelvo_artwork <folder with font437.txt> <output root>\n";
        return 2;
    }

    // A relative argument is resolved against the working directory; an absolute path is taken as
    // it is.
    const auto sources = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const auto root = juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]);
    const auto resources = root.getChildFile ("resources");
    const auto framework = root.getChildFile ("framework");
    framework.createDirectory();

    const auto caption = BannerCaption::png();
    juce::String fontError;
    const auto font = BuiltInFont::png (sources.getChildFile ("font437.txt"), fontError);
    // Checked before the first save, so an unusable font file leaves the existing pictures as they
    // were.
    if (font.isEmpty())
    {
        std::cerr << fontError << "\n";
        return 1;
    }

    // The && chain stops at the first failure, and files written before it stay. The caption and
    // font blocks go both to a picture and to an embedded array, so the two copies hold the same
    // bytes.
    const auto ok = save (resources.getChildFile ("map.png"), PngFile::rgb (MeterAtlas::paint()))
                    && save (resources.getChildFile ("tile.png"), BackgroundTile::png())
                    && save (resources.getChildFile ("credits.png"), CreditsLogo::png())
                    && save (resources.getChildFile ("icon.png"), PngFile::rgba (ApplicationIcon::paint()))
                    && save (resources.getChildFile ("caption.png"), caption)
                    && save (resources.getChildFile ("font.png"), font)
                    && ByteArraySource::write (framework, "brimwork_caption_data", "captionPng", "The banner strip's caption: a 494 x 21 palette PNG.", caption)
                    && ByteArraySource::write (framework, "brimwork_font_data", "fontPng", "The built-in font: code page 437 in 8 x 16 cells, a 128 x 256 1-bit PNG.", font);
    // Exit codes: 0 for success, 1 for a failed font or write, 2 for wrong usage.
    return ok ? 0 : 1;
}
