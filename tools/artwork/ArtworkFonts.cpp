/*
 * Loads each typeface from its file once and keeps it for the rest of the run; the height is
 * applied to the font made for each call, so one cached face serves all sizes.
 */
#include "ArtworkFonts.h"

#include <cstdlib>
#include <iostream>
#include <map>

juce::File ArtworkFonts::folder()
{
    return juce::File ("/usr/share/fonts/truetype/dejavu");
}

juce::Font ArtworkFonts::get (Face face, float height)
{
    static std::map<Face, juce::Typeface::Ptr> loaded;

    // Indexing inserts a null pointer for a face not asked for before, which the test below takes
    // as not yet loaded.
    auto& typeface = loaded[face];
    if (typeface == nullptr)
    {
        const char* fileName = face == Face::sansBold          ? "DejaVuSans-Bold.ttf"
                               : face == Face::sansOblique     ? "DejaVuSans-Oblique.ttf"
                               : face == Face::sansBoldOblique ? "DejaVuSans-BoldOblique.ttf"
                               : face == Face::sansCondensed   ? "DejaVuSansCondensed.ttf"
                               : face == Face::sansMono        ? "DejaVuSansMono.ttf"
                                                               : "DejaVuSans.ttf";
        juce::MemoryBlock data;
        // An empty file counts as missing too.
        if (! folder().getChildFile (fileName).loadFileAsData (data) || data.isEmpty())
        {
            std::cerr << "Missing font " << fileName << " (Debian package fonts-dejavu-core)\n";
            std::exit (1);
        }
        typeface = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    }

    juce::Font font (typeface);
    font.setHeight (height);
    return font;
}
