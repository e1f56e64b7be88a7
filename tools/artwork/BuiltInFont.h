#pragma once

#include <juce_core/juce_core.h>

/** The built-in font: code page 437 in code order, 16 x 16 cells of 8 x 16
    pixels, written as a 128 x 256 one-bit greyscale PNG, white on black. The
    glyphs come from font437.txt: a line 'glyph 0xNN' followed by sixteen rows
    of eight '#' (ink) or '.' (paper); lines starting with ';' are comments.
*/
class BuiltInFont
{
public:
    static constexpr int cellWidth = 8;
    static constexpr int cellHeight = 16;
    static constexpr int cellsPerRow = 16; // 16 x 16 cells for 256 codes

    /** The PNG, or an empty block with `error` set if the text is malformed. */
    static juce::MemoryBlock png (const juce::File& glyphText, juce::String& error);
};
