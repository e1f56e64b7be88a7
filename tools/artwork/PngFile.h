#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** Writes PNG files byte for byte, so that every run gives the same file and
    the formats JUCE's own writer cannot produce (palette, 1-bit grey) are
    available. Compression is zlib through JUCE's GZIP stream.
*/
class PngFile
{
public:
    /** 8-bit RGB (colour type 2) from the colour channels of an image. */
    static juce::MemoryBlock rgb (const juce::Image& image);

    /** 8-bit RGBA (colour type 6), straight (not premultiplied) alpha. */
    static juce::MemoryBlock rgba (const juce::Image& image);

    /** 8-bit palette (colour type 3): one palette index per pixel, row by row;
        the palette is written as given, with no transparency chunk.
    */
    static juce::MemoryBlock palette (int width,
                                      int height,
                                      const std::vector<juce::uint8>& indices,
                                      const std::vector<juce::Colour>& colours);

    /** 1-bit greyscale (colour type 0): one bool per pixel, true = white. */
    static juce::MemoryBlock grey1 (int width, int height, const std::vector<bool>& pixels);

private:
    static juce::MemoryBlock truecolour (const juce::Image& image, bool withAlpha);
    static juce::MemoryBlock assemble (int width,
                                       int height,
                                       int bitDepth,
                                       int colourType,
                                       const std::vector<juce::Colour>* colours,
                                       const juce::MemoryBlock& filteredRows);
};
