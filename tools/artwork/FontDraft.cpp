// One-off helper that drafted font437.txt: rasterises DejaVu Sans Mono into
// 8 x 16 cells with single-pixel strokes (outline rendered four times larger,
// thinned to its skeleton, then sampled down) and builds the box-drawing and
// block characters from their line structure. Its output was corrected by hand;
// the text file, not this program, is the font's source.
//
// usage: kelvo_font_draft > font437-draft.txt

#include "ArtworkFonts.h"

#include <array>
#include <iostream>

namespace
{
constexpr int cellW = 8, cellH = 16;
constexpr int over = 4; // supersampling before thinning
using Cell = std::array<std::array<bool, cellW>, cellH>;

// Unicode of each code page 437 position (0 and 0x20 and 0xFF stay blank).
const juce::juce_wchar codePage437High[128] = {
    0xC7,
    0xFC,
    0xE9,
    0xE2,
    0xE4,
    0xE0,
    0xE5,
    0xE7,
    0xEA,
    0xEB,
    0xE8,
    0xEF,
    0xEE,
    0xEC,
    0xC4,
    0xC5,
    0xC9,
    0xE6,
    0xC6,
    0xF4,
    0xF6,
    0xF2,
    0xFB,
    0xF9,
    0xFF,
    0xD6,
    0xDC,
    0xA2,
    0xA3,
    0xA5,
    0x20A7,
    0x192,
    0xE1,
    0xED,
    0xF3,
    0xFA,
    0xF1,
    0xD1,
    0xAA,
    0xBA,
    0xBF,
    0x2310,
    0xAC,
    0xBD,
    0xBC,
    0xA1,
    0xAB,
    0xBB,
    0x2591,
    0x2592,
    0x2593,
    0x2502,
    0x2524,
    0x2561,
    0x2562,
    0x2556,
    0x2555,
    0x2563,
    0x2551,
    0x2557,
    0x255D,
    0x255C,
    0x255B,
    0x2510,
    0x2514,
    0x2534,
    0x252C,
    0x251C,
    0x2500,
    0x253C,
    0x255E,
    0x255F,
    0x255A,
    0x2554,
    0x2569,
    0x2566,
    0x2560,
    0x2550,
    0x256C,
    0x2567,
    0x2568,
    0x2564,
    0x2565,
    0x2559,
    0x2558,
    0x2552,
    0x2553,
    0x256B,
    0x256A,
    0x2518,
    0x250C,
    0x2588,
    0x2584,
    0x258C,
    0x2590,
    0x2580,
    0x3B1,
    0xDF,
    0x393,
    0x3C0,
    0x3A3,
    0x3C3,
    0xB5,
    0x3C4,
    0x3A6,
    0x398,
    0x3A9,
    0x3B4,
    0x221E,
    0x3C6,
    0x3B5,
    0x2229,
    0x2261,
    0xB1,
    0x2265,
    0x2264,
    0x2320,
    0x2321,
    0xF7,
    0x2248,
    0xB0,
    0x2219,
    0xB7,
    0x221A,
    0x207F,
    0xB2,
    0x25A0,
    0xA0
};
const juce::juce_wchar codePage437Low[32] = { 0, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0xB6, 0xA7, 0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC };

// Gives the character to draw for a code page position. Both tables are indexed unchecked, so the
// code must lie in 0..255, as it does in main's loop.
juce::juce_wchar unicodeOf (int code)
{
    if (code < 0x20)
        return codePage437Low[code];
    // Tested before the ASCII range below, which would otherwise hand 0x7F back unchanged as a
    // control character.
    if (code == 0x7F)
        return 0x2302;
    if (code < 0x80)
        return (juce::juce_wchar) code;
    return codePage437High[code - 0x80];
}

/** Box drawing: line type per arm (0 none, 1 single, 2 double), up down left right. */
bool boxArms (int code, std::array<int, 4>& arms)
{
    // One row for each code from 0xB3 to 0xDA, in order. For example 0xC9 reads row 22, { 0, 2, 0,
    // 2 }: double arms going down and right.
    static const std::array<std::array<int, 4>, 0xDA - 0xB3 + 1> table = { {
        { 1, 1, 0, 0 },
        { 1, 1, 1, 0 },
        { 1, 1, 2, 0 },
        { 2, 2, 1, 0 },
        { 0, 2, 1, 0 },
        { 0, 1, 2, 0 },
        { 2, 2, 2, 0 },
        { 2, 2, 0, 0 },
        { 0, 2, 2, 0 },
        { 2, 0, 2, 0 },
        { 2, 0, 1, 0 },
        { 1, 0, 2, 0 },
        { 0, 1, 1, 0 },
        { 1, 0, 0, 1 },
        { 1, 0, 1, 1 },
        { 0, 1, 1, 1 },
        { 1, 1, 0, 1 },
        { 0, 0, 1, 1 },
        { 1, 1, 1, 1 },
        { 1, 1, 0, 2 },
        { 2, 2, 0, 1 },
        { 2, 0, 0, 2 },
        { 0, 2, 0, 2 },
        { 2, 0, 2, 2 },
        { 0, 2, 2, 2 },
        { 2, 2, 0, 2 },
        { 0, 0, 2, 2 },
        { 2, 2, 2, 2 },
        { 1, 0, 2, 2 },
        { 2, 0, 1, 1 },
        { 0, 1, 2, 2 },
        { 0, 2, 1, 1 },
        { 2, 0, 0, 1 },
        { 1, 0, 0, 2 },
        { 0, 1, 0, 2 },
        { 0, 2, 0, 1 },
        { 2, 2, 1, 1 },
        { 1, 1, 2, 2 },
        { 1, 0, 1, 0 },
        { 0, 1, 0, 1 },
    } };
    if (code < 0xB3 || code > 0xDA)
        return false;
    arms = table[(size_t) (code - 0xB3)];
    return true;
}

// Builds the glyph from three masks: ink for solid bars, hollow for the gap inside double lines,
// and single for single lines. They are combined only at the end.
Cell boxGlyph (const std::array<int, 4>& a)
{
    constexpr int cx = 3, cy = 7; // the single line's column and row
    const auto up = a[0], down = a[1], left = a[2], right = a[3];
    const auto vDouble = up == 2 || down == 2, hDouble = left == 2 || right == 2;
    Cell ink {}, hollow {}, single {};
    const auto mark = [] (Cell& c, int x0, int x1, int y0, int y1)
    {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                c[(size_t) y][(size_t) x] = true;
    };

    // A double arm is a bar three pixels wide with its middle cut out, which leaves rails in
    // columns 2 and 4. If the horizontal line is double too, the bar runs one row past the centre
    // so that the outer rails meet.
    if (up == 2)
    {
        mark (ink, cx - 1, cx + 1, 0, hDouble ? cy + 1 : cy);
        mark (hollow, cx, cx, 0, cy);
    }
    if (down == 2)
    {
        mark (ink, cx - 1, cx + 1, hDouble ? cy - 1 : cy, cellH - 1);
        mark (hollow, cx, cx, cy, cellH - 1);
    }
    // Sideways arms work the same way, with rails in rows 6 and 8. For { 0, 2, 0, 2 } the outer
    // rails meet at column 2, row 6, and the inner ones at column 4, row 8.
    if (left == 2)
    {
        mark (ink, 0, vDouble ? cx + 1 : cx, cy - 1, cy + 1);
        mark (hollow, 0, cx, cy, cy);
    }
    if (right == 2)
    {
        mark (ink, vDouble ? cx - 1 : cx, cellW - 1, cy - 1, cy + 1);
        mark (hollow, cx, cellW - 1, cy, cy);
    }

    // A single line ends at the near rail of a double line it meets head on (T),
    // at the far rail where it turns a corner, and at the centre otherwise.
    const auto bothH = left != 0 && right != 0, bothV = up != 0 && down != 0;
    if (up == 1)
        mark (single, cx, cx, 0, hDouble && down == 0 ? (bothH ? cy - 1 : cy + 1) : cy);
    if (down == 1)
        mark (single, cx, cx, hDouble && up == 0 ? (bothH ? cy + 1 : cy - 1) : cy, cellH - 1);
    // For { 2, 2, 1, 0 } bothV is true, so the left arm stops at column 2, the near rail. For { 0,
    // 2, 1, 0 } it is false, and the arm runs on to column 4 to close the corner.
    if (left == 1)
        mark (single, 0, vDouble && right == 0 ? (bothV ? cx - 1 : cx + 1) : cx, cy, cy);
    if (right == 1)
        mark (single, vDouble && left == 0 ? (bothV ? cx + 1 : cx - 1) : cx, cellW - 1, cy, cy);

    Cell cell {};
    // The hollows are cut from all the ink together, so crossing double lines open into each
    // other. Single lines are added after the cut; otherwise one that crosses a double line would
    // lose its pixel between the rails.
    for (size_t y = 0; y < cellH; ++y)
        for (size_t x = 0; x < cellW; ++x)
            cell[y][x] = single[y][x] || (ink[y][x] && ! hollow[y][x]);
    return cell;
}

bool blockGlyph (int code, Cell& cell)
{
    for (int y = 0; y < cellH; ++y)
        for (int x = 0; x < cellW; ++x)
        {
            bool on = false;
            switch (code)
            {
                case 0xB0:
                    // Inks columns 0 and 4 on even rows, and 2 and 6 on odd ones. The dark shade
                    // below is the exact complement of this pattern.
                    on = (x + 2 * (y % 2)) % 4 == 0;
                    break; // light shade, a quarter
                case 0xB1:
                    on = (x + y) % 2 == 0;
                    break; // medium shade, half
                case 0xB2:
                    on = (x + 2 * (y % 2)) % 4 != 0;
                    break; // dark shade, three quarters
                case 0xDB:
                    on = true;
                    break;
                case 0xDC:
                    on = y >= cellH / 2;
                    break;
                case 0xDD:
                    on = x < cellW / 2;
                    break;
                case 0xDE:
                    on = x >= cellW / 2;
                    break;
                case 0xDF:
                    on = y < cellH / 2;
                    break;
                default:
                    // Reached at the very first pixel, so for a code without a block shape the
                    // cell keeps what it held.
                    return false;
            }
            cell[(size_t) y][(size_t) x] = on;
        }
    return true;
}

/** Zhang-Suen thinning of a binary image to one-pixel-wide strokes. */
void thin (std::vector<int>& img, int w, int h)
{
    const auto at = [&] (int x, int y)
    { return x < 0 || y < 0 || x >= w || y >= h ? 0 : img[(size_t) (y * w + x)]; };
    for (bool changed = true; changed;)
    {
        changed = false;
        for (int pass = 0; pass < 2; ++pass)
        {
            // Pixels are collected during the scan and cleared after it. Clearing them at once
            // would change the neighbours of pixels still to be tested, and the result would
            // depend on the scan order.
            std::vector<size_t> remove;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    if (at (x, y) == 0)
                        continue;
                    // The neighbours run clockwise from the one above: p[0] up, p[2] right, p[4]
                    // down, p[6] left. The sums and products below need pixels of exactly 0 or 1.
                    const int p[8] = { at (x, y - 1), at (x + 1, y - 1), at (x + 1, y), at (x + 1, y + 1), at (x, y + 1), at (x - 1, y + 1), at (x - 1, y), at (x - 1, y - 1) };
                    int count = 0, transitions = 0;
                    for (int i = 0; i < 8; ++i)
                    {
                        count += p[i];
                        transitions += p[i] == 0 && p[(i + 1) % 8] == 1;
                    }
                    // The first pass peels mainly the lower right side of a stroke and the second
                    // the upper left, so a thick stroke shrinks towards its middle.
                    const auto c1 = pass == 0 ? p[0] * p[2] * p[4] : p[0] * p[2] * p[6];
                    const auto c2 = pass == 0 ? p[2] * p[4] * p[6] : p[0] * p[4] * p[6];
                    // A stroke's end has one neighbour and stays, so strokes don't shorten away.
                    // One step from paper to ink around the pixel means that removing it cannot
                    // split the stroke: inside a vertical one-pixel line p[0] and p[4] give two
                    // steps, and the pixel stays.
                    if (count >= 2 && count <= 6 && transitions == 1 && c1 == 0 && c2 == 0)
                        remove.push_back ((size_t) (y * w + x));
                }
            for (auto i : remove)
                img[i] = 0;
            changed = changed || ! remove.empty();
        }
    }
}

/** Font units (em, y up, baseline 0) to cell rows: letters get a tall x-height
    (rows 3-13), capitals rows 1-13, ascenders from row 0, descenders rows 14-15. */
float rowFor (float y, bool linear)
{
    constexpr float xHeight = 0.545f, capHeight = 0.729f, ascender = 0.76f, descender = 0.236f; // DejaVu Sans Mono
    if (linear)
        return 14.0f - y * 13.0f / capHeight;
    // The pieces meet at their joins, so outlines don't tear: y = 0 gives 14, 0.545 gives 3, 0.729
    // gives 1 and 0.76 gives 0. The linear scale would put the x-height at about 4.3 instead of 3.
    if (y <= 0)
        return 14.0f - y / descender * 2.0f;
    if (y <= xHeight)
        return 14.0f - y / xHeight * 11.0f;
    if (y <= capHeight)
        return 3.0f - (y - xHeight) / (capHeight - xHeight) * 2.0f;
    return 1.0f - (y - capHeight) / (ascender - capHeight);
}

Cell outlineGlyph (juce::juce_wchar c, bool filled)
{
    const auto font = ArtworkFonts::get (ArtworkFonts::Face::sansMono, 100.0f);
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, juce::String::charToString (c), 0.0f, 0.0f);
    juce::Path outline;
    glyphs.createPath (outline);
    const auto em = font.getHeight() / 1.164f; // DejaVu: ascent + descent is 1.164 em
    const auto bounds = outline.getBounds();
    const auto tall = -bounds.getY() / em > 0.8f; // accented capitals: squeeze into rows 0-13
    const auto linear = tall || c >= 0x2000 || c < 0x20;

    juce::Path mapped;
    const auto map = [&] (float x, float y)
    {
        auto fy = -y / em;
        // A tall glyph's own top lands on row 0 and its baseline on 14, however high its accent
        // reaches.
        auto row = tall ? 14.0f - fy * 14.0f / (-bounds.getY() / em) : rowFor (fy, linear);
        return juce::Point<float> (x / em / 0.602f * 7.0f * over, row * over); // advance 0.602 em onto columns 0-6
    };
    // The row mapping bends at several heights, so no single affine transform can do it. Each
    // point, control points included, is mapped on its own and the path is rebuilt.
    for (juce::Path::Iterator it (outline); it.next();)
    {
        using E = juce::Path::Iterator;
        if (it.elementType == E::startNewSubPath)
            mapped.startNewSubPath (map (it.x1, it.y1));
        else if (it.elementType == E::lineTo)
            mapped.lineTo (map (it.x1, it.y1));
        else if (it.elementType == E::quadraticTo)
            mapped.quadraticTo (map (it.x1, it.y1), map (it.x2, it.y2));
        else if (it.elementType == E::cubicTo)
            mapped.cubicTo (map (it.x1, it.y1), map (it.x2, it.y2), map (it.x3, it.y3));
        else
            mapped.closeSubPath();
    }

    const auto w = cellW * over, h = cellH * over;
    juce::Image image (juce::Image::SingleChannel, w, h, true);
    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.fillPath (mapped);
    }
    std::vector<int> bits ((size_t) (w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bits[(size_t) (y * w + x)] = image.getPixelAt (x, y).getAlpha() > 127;
    if (! filled)
        thin (bits, w, h);

    Cell cell {};
    for (int y = 0; y < cellH; ++y)
        for (int x = 0; x < cellW; ++x)
        {
            int count = 0;
            for (int sy = 0; sy < over; ++sy)
                for (int sx = 0; sx < over; ++sx)
                    count += bits[(size_t) ((y * over + sy) * w + x * over + sx)];
            // A straight one-pixel stroke crosses only 4 of a cell pixel's 16 samples and would
            // vanish under a majority rule, so for thinned glyphs one sample is enough. Filled
            // shapes need 8 of 16, which keeps their edges from swelling.
            cell[(size_t) y][(size_t) x] = filled ? count >= over * over / 2 : count > 0;
        }
    return cell;
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    // Characters listed here skip the thinning, which would reduce their solid areas to a
    // skeleton.
    const juce::String filledSymbols = juce::CharPointer_UTF8 ("\xe2\x98\xbb\xe2\x99\xa5\xe2\x99\xa6\xe2\x99\xa3\xe2\x99\xa0\xe2\x80\xa2\xe2\x97\x98\xe2\x97\x99\xe2\x96\xba\xe2\x97\x84\xe2\x96\xac\xe2\x96\xb2\xe2\x96\xbc\xe2\x96\xa0");

    std::cout << "; Built-in font: code page 437, 8 x 16 cells, one line per pixel row.\n"
                 "; '#' ink, '.' paper. Each glyph starts with a line 'glyph 0xNN'.\n";
    for (int code = 0; code < 256; ++code)
    {
        Cell cell {};
        std::array<int, 4> arms {};
        const auto c = unicodeOf (code);
        // The code ranges of boxArms and blockGlyph don't overlap. blockGlyph fills the cell as a
        // side effect of the test, and the outline is tried only when it returns false. Blank
        // characters fail the remaining tests and keep the empty cell.
        if (boxArms (code, arms))
            cell = boxGlyph (arms);
        else if (! blockGlyph (code, cell) && c > 0x20 && c != 0xA0)
            cell = outlineGlyph (c, filledSymbols.containsChar (c));

        // Two digits and upper case: code 10 becomes 'glyph 0x0A'.
        std::cout << "\nglyph 0x" << juce::String::toHexString (code).paddedLeft ('0', 2).toUpperCase() << "\n";
        for (const auto& row : cell)
        {
            for (auto on : row)
                std::cout << (on ? '#' : '.');
            std::cout << "\n";
        }
    }
    return 0;
}
