#pragma once

#include <juce_graphics/juce_graphics.h>

/** The DejaVu typefaces the artwork is lettered in, loaded from Debian's
    fonts-dejavu files so that every machine draws the same glyphs.
*/
class ArtworkFonts
{
public:
    enum class Face
    {
        sans,
        sansBold,
        sansOblique,
        sansBoldOblique,
        sansCondensed,
        sansMono
    };

    /** A font of the given face, `height` pixels from ascent to descent (JUCE's
        measure). Stops the program with a message if the font file is missing. */
    static juce::Font get (Face face, float height);

    /** The folder the font files are read from. */
    static juce::File folder();
};
