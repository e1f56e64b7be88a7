/*
 * Parses the glyph text line by line into one grid of pixels, counting the rows of each code as it
 * goes. The counts catch repeated, overlong and incomplete glyphs, so a PNG is made only when all
 * 256 codes have exactly sixteen rows.
 */
#include "BuiltInFont.h"

#include "PngFile.h"

juce::MemoryBlock BuiltInFont::png (const juce::File& glyphText, juce::String& error)
{
    constexpr int width = cellWidth * cellsPerRow, height = cellHeight * cellsPerRow;
    std::vector<bool> pixels ((size_t) (width * height));
    std::vector<int> rowsOfCode (256, -1); // -1: code not seen yet
    int code = -1;

    juce::StringArray lines;
    lines.addLines (glyphText.loadFileAsString());
    for (int i = 0; i < lines.size(); ++i)
    {
        const auto line = lines[i].trimEnd();
        const auto where = glyphText.getFileName() + ":" + juce::String (i + 1) + ": ";
        if (line.isEmpty() || line.startsWithChar (';'))
            continue;

        if (line.startsWith ("glyph 0x"))
        {
            code = line.substring (8).getHexValue32();
            if (code < 0 || code > 255 || rowsOfCode[(size_t) code] != -1)
            {
                error = where + "bad or repeated code";
                return {};
            }
            rowsOfCode[(size_t) code] = 0;
            continue;
        }

        // The test for a negative code comes first: it refuses rows before any glyph line and
        // guards the index at the end.
        if (code < 0 || line.length() != cellWidth || ! line.containsOnly ("#.") || rowsOfCode[(size_t) code] >= cellHeight)
        {
            error = where + "expected a row of eight '#' or '.' inside a glyph";
            return {};
        }

        const auto row = rowsOfCode[(size_t) code]++;
        // Code 0x41 is 65: cell row 4, column 1, so its first row lands at top 64, left 8.
        const auto top = (code / cellsPerRow) * cellHeight + row, left = (code % cellsPerRow) * cellWidth;
        for (int x = 0; x < cellWidth; ++x)
            pixels[(size_t) (top * width + left + x)] = line[x] == '#';
    }

    // An unreadable file yields no lines and so fails here at code 0.
    for (int c = 0; c < 256; ++c)
        if (rowsOfCode[(size_t) c] != cellHeight)
        {
            error = glyphText.getFileName() + ": glyph 0x" + juce::String::toHexString (c) + " is missing or incomplete";
            return {};
        }

    return PngFile::grey1 (width, height, pixels);
}
