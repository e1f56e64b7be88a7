// The committed pictures and embedded font and caption bytes: their formats and
// the geometry the shaders rely on. Regenerating them byte for byte is checked
// by tools/make-artwork.sh --check.

#include "brimwork_caption_data.h"
#include "brimwork_font_data.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
// The path starts at KELVO_SOURCE_DIR, so the tests read the pictures in the source tree itself.
// Existence is not checked here; a missing file shows up in the functions that load it.
juce::File resource (const char* name)
{
    return juce::File (KELVO_SOURCE_DIR).getChildFile ("resources").getChildFile (name);
}

// The raw file, undecoded, for PngFacts and for the comparison with the embedded arrays. A file
// that can't be read leaves the block empty, and PngFacts then keeps its default values.
juce::MemoryBlock bytesOf (const char* name)
{
    juce::MemoryBlock bytes;
    resource (name).loadFileAsData (bytes);
    return bytes;
}

// The decoded picture. JUCE expands palettes and low bit depths, so callers see plain colours, and
// bit depth or colour type must be read through PngFacts instead. A file that can't be decoded
// gives an invalid image.
juce::Image imageOf (const char* name)
{
    return juce::ImageFileFormat::loadFrom (resource (name));
}

/** The header and chunk facts of a PNG file, read straight from its bytes. */
struct PngFacts
{
    // The defaults are values no expected table row holds, so a file without an IHDR chunk fails
    // the comparisons instead of matching by chance.
    juce::uint32 width = 0, height = 0;
    int bitDepth = -1, colourType = -1, interlace = -1;
    std::vector<juce::Colour> palette;
    std::set<juce::String> chunks;

    // Walks the chunks one after another. Each is a 4-byte length, a 4-byte type, the body and a
    // 4-byte CRC, and the length counts the body alone.
    explicit PngFacts (const juce::MemoryBlock& file)
    {
        const auto* b = static_cast<const juce::uint8*> (file.getData());
        // PNG stores its integers with the highest byte first. For map.png's width the bytes 0, 0,
        // 11, 59 give 11 * 256 + 59 = 2875.
        const auto bigEndian = [b] (size_t at)
        { return (juce::uint32) (b[at] << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3]); };
        // Twelve bytes are the smallest chunk, one with an empty body. The closing IEND is exactly
        // that, so the comparison must be <= for it to be recorded too.
        for (size_t at = 8; at + 12 <= file.getSize();) // after the 8-byte signature
        {
            const auto length = bigEndian (at);
            const juce::String type (reinterpret_cast<const char*> (b + at + 4), 4);
            const auto body = at + 8;
            chunks.insert (type);
            if (type == "IHDR")
            {
                // Offsets within the IHDR body: width at 0, height at 4, bit depth at 8, colour
                // type at 9 and interlace at 12. The bytes at 10 and 11, compression and filter
                // method, are skipped.
                width = bigEndian (body);
                height = bigEndian (body + 4);
                bitDepth = b[body + 8];
                colourType = b[body + 9];
                interlace = b[body + 12];
            }
            if (type == "PLTE")
                for (size_t i = 0; i + 3 <= length; i += 3)
                    palette.push_back (juce::Colour (b[body + i], b[body + i + 1], b[body + i + 2]));
            // IHDR starts at 8 with its body at 16 and 13 bytes long, so the next chunk starts at
            // 16 + 13 + 4 = 33. The CRC is stepped over, not verified.
            at = body + length + 4; // body and CRC
        }
    }
};

// The weights add up to 1, so white gives 255 and black 0. The tile's base colour (99, 99, 156)
// gives 87.7 + 17.8 = 105.5, just under the half, hence 105.
int luminance (juce::Colour c)
{
    return juce::roundToInt (0.299f * c.getRed() + 0.587f * c.getGreen() + 0.114f * c.getBlue());
}

// Atlas layout the meter shader samples.
constexpr int cellWidth = 800, cellHeight = 475;
// The needle column starts after the three face columns, 3 * 800. The atlas is 2875 wide, which
// leaves 475 pixels: a square cell as wide as it is high.
constexpr int needleColumnX = 2400;

// Where one meter face lies in the atlas and how its needle turns. These numbers must agree with
// both the drawn scale and the id map, and the tests below check them against the pixels.
struct Face
{
    const char* name;
    // Multiplied by cellWidth this gives the face's left edge in the atlas.
    int column;
    float pivotU; // across the face, 0..1
    // The pivot lies outside the cell: a depth of 0.10 puts it 47.5 pixels below the bottom edge.
    float pivotDepth; // below the cell, in face heights
    // A value of 0.5 points straight up. With 1.445, the values 0 and 1 lie 0.7225 radians to the
    // left and right of that.
    float radiansPerValue; // needle angle = (value - 0.5) * radiansPerValue
    // Both columns are inclusive and count from the cell's left edge, not the atlas's.
    int windowFirst, windowLast; // id-map window columns within the cell
};

const Face faces[] = {
    { "left of the stereo pair", 0, 0.5387f, 0.10f, 1.445f, 64, 776 },
    { "right of the stereo pair", 1, 0.4535f, 0.10f, 1.445f, 17, 730 },
    { "single", 2, 0.5f, 0.04f, 1.47f, 61, 738 },
};

// Scale readings in dB, with +3 at a needle value of 1.
const float scaleMarks[] = { -20, -10, -7, -5, -3, 0, 3 };

/** Luminance of the atlas pixel `radius` pixels from a face's pivot at clockwise
    angle `angle` from vertical, in face row `row` (0 lamp off, 1 lamp lit). */
int inkAt (const juce::Image& atlas, const Face& face, int row, float angle, float radius)
{
    // Sine goes with x and cosine with y because the angle is measured from vertical, and the
    // cosine is subtracted because image rows grow downwards. For the single face in row 0, angle
    // 0 and radius 300 give x = 1600 + 400 = 2000 and y = 494 - 300 = 194.
    const auto x = (float) (face.column * cellWidth) + face.pivotU * cellWidth + radius * std::sin (angle);
    const auto y = (float) (row * cellHeight) + cellHeight * (1.0f + face.pivotDepth) - radius * std::cos (angle);
    return luminance (atlas.getPixelAt ((int) std::floor (x), (int) std::floor (y)));
}
} // namespace

// The header facts come from the file's bytes because decoding hides them: a palette picture and a
// truecolour one look alike once loaded.
TEST (Artwork, PngFormatsAreTheOnesTheLoadersExpect)
{
    struct Expected
    {
        const char* file;
        juce::uint32 width, height;
        int bitDepth, colourType;
        int paletteEntries; // 0: no palette, -1: a palette of any size
    };
    // Colour type 0 is greyscale, 2 truecolour, 3 palette and 6 truecolour with alpha. The size of
    // map.png follows from the atlas layout: 3 * 800 + 475 by 4 * 475.
    const Expected table[] = {
        { "map.png", 2875, 1900, 8, 2, 0 },
        { "tile.png", 128, 128, 8, 3, -1 },
        { "credits.png", 148, 46, 8, 3, 4 },
        { "caption.png", 494, 21, 8, 3, 255 },
        { "font.png", 128, 256, 1, 0, 0 },
        { "icon.png", 256, 256, 8, 6, 0 },
    };

    for (const auto& expected : table)
    {
        SCOPED_TRACE (expected.file);
        const PngFacts png (bytesOf (expected.file));
        EXPECT_EQ (png.width, expected.width);
        EXPECT_EQ (png.height, expected.height);
        EXPECT_EQ (png.bitDepth, expected.bitDepth);
        EXPECT_EQ (png.colourType, expected.colourType);
        EXPECT_EQ (png.interlace, 0);
        if (expected.paletteEntries < 0)
        {
            EXPECT_FALSE (png.palette.empty());
        }
        else
        {
            EXPECT_EQ (png.palette.size(), (size_t) expected.paletteEntries);
        }
        // A tRNS chunk would give a picture transparency without an alpha channel; among these
        // files only the icon, with colour type 6, carries alpha.
        EXPECT_EQ (png.chunks.count ("tRNS"), 0u);
        EXPECT_TRUE (imageOf (expected.file).isValid());
    }
}

TEST (Artwork, IconIsOpaqueInsideItsTransparentMargin)
{
    // The desktop draws the icon over any background: the corners outside the
    // rounded frame must be see-through, the frame and the dial solid.
    const auto icon = imageOf ("icon.png");
    ASSERT_TRUE (icon.isValid());
    ASSERT_TRUE (icon.hasAlphaChannel());
    // The width serves for both axes, as the icon is square.
    const auto last = icon.getWidth() - 1;
    for (auto corner : { juce::Point<int> (0, 0), { last, 0 }, { 0, last }, { last, last } })
        EXPECT_EQ (icon.getPixelAt (corner.x, corner.y).getAlpha(), 0) << corner.toString();
    for (auto inside : { juce::Point<int> (128, 16), { 128, 128 }, { 16, 128 }, { 240, 128 } })
        EXPECT_EQ (icon.getPixelAt (inside.x, inside.y).getAlpha(), 255) << inside.toString();
}

TEST (Artwork, PalettesHoldTheStatedColours)
{
    // Caption pixels carry only red and green, which the layout test below reads as two separate
    // inks.
    for (auto entry : PngFacts (bytesOf ("caption.png")).palette)
        EXPECT_EQ (entry.getBlue(), 0);

    const auto credits = PngFacts (bytesOf ("credits.png")).palette;
    // The four colours are each combination of red and green being on or off, so the logo can be
    // read from red and the shine band from green, with yellow where they overlap. Comparing sets
    // leaves the palette's order free.
    const std::set<juce::uint32> logoColours (
        { juce::Colour (0, 0, 0).getARGB(), juce::Colour (255, 255, 0).getARGB(), juce::Colour (0, 255, 0).getARGB(), juce::Colour (255, 0, 0).getARGB() });
    std::set<juce::uint32> found;
    for (auto entry : credits)
        found.insert (entry.getARGB());
    EXPECT_EQ (found, logoColours);

    // The tile is mostly its base colour, the emblem only faint.
    const auto tile = imageOf ("tile.png");
    int base = 0, far = 0;
    for (int y = 0; y < tile.getHeight(); ++y)
        for (int x = 0; x < tile.getWidth(); ++x)
        {
            const auto c = tile.getPixelAt (x, y);
            base += c == juce::Colour (99, 99, 156);
            // Counts pixels more than 40 luminance steps from the base, which is 105: 145 still
            // passes, 146 does not.
            far += std::abs (luminance (c) - luminance (juce::Colour (99, 99, 156))) > 40;
        }
    EXPECT_GT (base, tile.getWidth() * tile.getHeight() / 2);
    EXPECT_EQ (far, 0);
}

TEST (Artwork, TileRepeatsWithoutSeams)
{
    // Across the wrap the colour changes no more than between any two inner neighbours.
    const auto tile = imageOf ("tile.png");
    const auto size = tile.getWidth();
    // The largest luminance step between neighbours inside the tile, and the largest between its
    // opposite edges, which touch when the tile repeats. Rows and columns are both covered.
    int inner = 0, seam = 0;
    for (int i = 0; i < size; ++i)
        for (int j = 0; j + 1 < size; ++j)
        {
            inner = std::max ({ inner, std::abs (luminance (tile.getPixelAt (j, i)) - luminance (tile.getPixelAt (j + 1, i))), std::abs (luminance (tile.getPixelAt (i, j)) - luminance (tile.getPixelAt (i, j + 1))) });
            seam = std::max ({ seam, std::abs (luminance (tile.getPixelAt (size - 1, i)) - luminance (tile.getPixelAt (0, i))), std::abs (luminance (tile.getPixelAt (i, size - 1)) - luminance (tile.getPixelAt (i, 0))) });
        }
    // Without this a flat or unloaded picture would pass, with both maxima at 0.
    EXPECT_GT (inner, 0);
    EXPECT_LE (seam, inner);
}

TEST (Artwork, EveryScaleMarkIsInkedWhereTheShaderPointsTheNeedle)
{
    const auto atlas = imageOf ("map.png");
    constexpr float side = 0.03f; // radians either side: cream beside a radial mark

    for (const auto& face : faces)
        for (int row = 0; row < 2; ++row)
            for (auto mark : scaleMarks)
            {
                SCOPED_TRACE (juce::String (face.name) + ", row " + juce::String (row + 1) + ", mark " + juce::String (mark));
                // Turns a dB mark into a needle value, then into an angle. Mark 3 gives 1; mark 0
                // gives 10^(-0.15) = 0.708, and on the single face (0.708 - 0.5) * 1.47 = 0.306
                // radians to the right.
                const auto angle = (std::pow (10.0f, (mark - 3.0f) / 20.0f) - 0.5f) * face.radiansPerValue;

                // A radius on the scale where the pixel at the angle is ink and
                // both neighbours at +-side are cream: a mark pointing at the pivot.
                float markRadius = -1;
                // Searches outwards from 285 pixels to just under 427.5 and stops at the first
                // radius that fits. Luminance below 110 counts as ink, above 170 as cream.
                for (float r = 0.6f * cellHeight; r < 0.9f * cellHeight && markRadius < 0; r += 1.0f)
                    if (inkAt (atlas, face, row, angle, r) < 110 && inkAt (atlas, face, row, angle - side, r) > 170
                        && inkAt (atlas, face, row, angle + side, r) > 170)
                        markRadius = r;
                // The measurement below needs a found radius, so a missing mark ends the test
                // here.
                ASSERT_GT (markRadius, 0.0f);

                // The mark's ink is centred on the angle, within a pixel.
                float weighted = 0, weight = 0;
                // Takes the mean angle weighted by darkness, four pixels further out along the
                // mark. At a radius of 400 the sweep covers 6 pixels to either side in steps of
                // 0.2.
                for (float a = -0.015f; a <= 0.015f; a += 0.0005f)
                {
                    const auto darkness = (float) (255 - inkAt (atlas, face, row, angle + a, markRadius + 4.0f));
                    weighted += darkness * a;
                    weight += darkness;
                }
                const auto darkest = weighted / weight;
                // Angle times radius is the arc length in pixels: an offset of 0.002 radians at
                // radius 400 is 0.8 pixels and passes.
                EXPECT_LT (std::abs (darkest) * (markRadius + 4.0f), 1.0f);
            }
}

TEST (Artwork, IdMapWindowsHaveTheStatedExtents)
{
    const auto atlas = imageOf ("map.png");
    // The id map fills the atlas's fourth row of cells, starting at y = 1425.
    constexpr int idRow = 3 * cellHeight;

    for (const auto& face : faces)
    {
        SCOPED_TRACE (face.name);
        const auto middle = idRow + cellHeight / 2;
        int first = -1, last = -1;
        // Blue marks the needle's window. The first hit is kept while the last moves on, so only
        // the outer columns are compared, not gaps between them.
        for (int x = 0; x < cellWidth; ++x)
            if (atlas.getPixelAt (face.column * cellWidth + x, middle).getBlue() > 0)
            {
                first = first < 0 ? x : first;
                last = x;
            }
        EXPECT_EQ (first, face.windowFirst);
        EXPECT_EQ (last, face.windowLast);

        // Green unused; shadow only where the needle is visible; the window's
        // middle takes both.
        bool greenUsed = false, shadowWithoutNeedle = false;
        for (int y = idRow; y < idRow + cellHeight; ++y)
            for (int x = face.column * cellWidth; x < (face.column + 1) * cellWidth; ++x)
            {
                const auto c = atlas.getPixelAt (x, y);
                greenUsed = greenUsed || c.getGreen() != 0;
                // Red is the shadow's share and blue the needle's. Comparing the two, not testing
                // for zero, also covers partly filled edge pixels.
                shadowWithoutNeedle = shadowWithoutNeedle || c.getRed() > c.getBlue();
            }
        EXPECT_FALSE (greenUsed);
        EXPECT_FALSE (shadowWithoutNeedle);
        EXPECT_EQ (atlas.getPixelAt (face.column * cellWidth + (face.windowFirst + face.windowLast) / 2, idRow + 200),
                   juce::Colour (255, 0, 255));
    }
}

TEST (Artwork, NeedleAndShadowPicturesSitInTheNeedleColumn)
{
    const auto atlas = imageOf ("map.png");
    // Integer division gives 2400 + 237 = 2637.
    constexpr int centre = needleColumnX + cellHeight / 2; // line at needle x 0.5

    int topRow = -1, widest = 0;
    for (int y = 0; y < cellHeight; ++y)
        for (int x = needleColumnX; x < atlas.getWidth(); ++x)
            if (atlas.getPixelAt (x, y).getBrightness() > 0)
            {
                // Rows are scanned from the top, so the first lit pixel fixes the tip's row.
                topRow = topRow < 0 ? y : topRow;
                widest = std::max (widest, std::abs (x - centre));
            }
    EXPECT_EQ (topRow, 85); // the tip, 85 pixels below the top
    EXPECT_LE (widest, 3);
    EXPECT_GT (atlas.getPixelAt (centre, cellHeight - 1).getBrightness(), 0.9f); // reaches the bottom edge

    // White core, coloured fringes: red leads on the left, blue on the right.
    const auto core = atlas.getPixelAt (centre, 300);
    EXPECT_GT (std::min ({ core.getRed(), core.getGreen(), core.getBlue() }), 200);
    // Together with the next check this fixes which side has which fringe; a mirrored picture or
    // swapped red and blue would fail.
    EXPECT_GT (atlas.getPixelAt (centre - 1, 300).getRed(), atlas.getPixelAt (centre - 1, 300).getBlue());
    EXPECT_GT (atlas.getPixelAt (centre + 1, 300).getBlue(), atlas.getPixelAt (centre + 1, 300).getRed());

    // Shadow: grey, at most about 0.53, about 33 pixels wide.
    int peak = 0;
    for (int y = cellHeight; y < 2 * cellHeight; ++y)
        for (int x = needleColumnX; x < atlas.getWidth(); ++x)
        {
            const auto c = atlas.getPixelAt (x, y);
            EXPECT_TRUE (c.getRed() == c.getGreen() && c.getGreen() == c.getBlue());
            peak = std::max (peak, (int) c.getRed());
        }
    EXPECT_NEAR (peak, 0.53 * 255, 3);

    const auto shadowRow = cellHeight + 300;
    const auto rowPeak = atlas.getPixelAt (centre, shadowRow).getRed();
    int wide = 0;
    for (int x = needleColumnX; x < atlas.getWidth(); ++x)
        wide += atlas.getPixelAt (x, shadowRow).getRed() * 50 > rowPeak; // above 2 % of the row's peak
    EXPECT_NEAR (wide, 33, 4);
}

TEST (Artwork, BuiltInFontKeepsItsMetrics)
{
    const auto font = imageOf ("font.png");
    // Reads one glyph row as a byte, the leftmost pixel in the highest bit. Glyphs are 8 by 16
    // pixels, sixteen to a line: 'A' is code 65, so its cell starts at x = 8, y = 64.
    const auto rowBits = [&font] (int code, int row)
    {
        int bits = 0;
        for (int x = 0; x < 8; ++x)
            bits = bits << 1 | (font.getPixelAt ((code % 16) * 8 + x, (code / 16) * 16 + row).getBrightness() > 0.5f ? 1 : 0);
        return bits;
    };
    // First and last glyph row with ink, both inclusive; a blank glyph gives -1 for both.
    const auto inkRows = [&] (int code)
    {
        std::pair<int, int> rows { -1, -1 };
        for (int row = 0; row < 16; ++row)
            if (rowBits (code, row) != 0)
                rows = { rows.first < 0 ? row : rows.first, row };
        return rows;
    };

    const int capitalA[16] = { 0x00, 0x10, 0x28, 0x28, 0x44, 0x44, 0x44, 0x82, 0x82, 0xFE, 0x82, 0x82, 0x82, 0x82, 0x00, 0x00 };
    for (int row = 0; row < 16; ++row)
        EXPECT_EQ (rowBits ('A', row), capitalA[row]) << "row " << row;

    for (int blank : { 0x00, 0x20, 0xFF })
        EXPECT_EQ (inkRows (blank).first, -1) << "code " << blank;

    struct Extent
    {
        char glyph;
        int firstRow, lastRow;
    };
    const Extent extents[] = { { 'H', 1, 13 }, { 'E', 1, 13 }, { 'x', 3, 13 }, { 'o', 3, 13 }, { 'h', 0, 13 }, { 'd', 0, 13 }, { 'p', 3, 15 }, { 'g', 3, 15 } };
    for (const auto& e : extents)
        EXPECT_EQ (inkRows (e.glyph), std::make_pair (e.firstRow, e.lastRow)) << e.glyph;

    // Most printable ASCII glyphs leave column 7 empty.
    int usingLastColumn = 0;
    // The count is of glyph rows, not glyphs, so a single glyph with a tall stroke in column 7
    // could exceed the limit alone.
    for (int code = 0x21; code < 0x7F; ++code)
        for (int row = 0; row < 16; ++row)
            usingLastColumn += (rowBits (code, row) & 1) != 0 ? 1 : 0;
    EXPECT_LT (usingLastColumn, 10);

    // Box drawing and blocks span the cell: the cross reaches all four edges.
    EXPECT_EQ (inkRows (0xC5), std::make_pair (0, 15));
    EXPECT_EQ (rowBits (0xC5, 7), 0xFF);
    // The solid block must fill its cell completely, or stacked blocks would show gaps.
    for (int row = 0; row < 16; ++row)
        EXPECT_EQ (rowBits (0xDB, row), 0xFF);
}

TEST (Artwork, CaptionKeepsItsLayoutColumns)
{
    const auto caption = imageOf ("caption.png");
    struct Span
    {
        int first, last;
    };
    // Inclusive columns. Ink is required at each span's two ends and forbidden outside the spans;
    // gaps within one, as between letters, are allowed.
    const Span redSpans[] = { { 5, 15 }, { 21, 108 }, { 115, 125 }, { 132, 424 } }; // star, title, star, note

    std::vector<int> redInk ((size_t) caption.getWidth());
    // The starting values lie outside the picture, so the first ink pixel replaces them, and a
    // caption without ink fails the checks.
    int lastGreen = -1, firstRow = 99, lastRow = -1;
    for (int y = 0; y < caption.getHeight(); ++y)
        for (int x = 0; x < caption.getWidth(); ++x)
        {
            const auto c = caption.getPixelAt (x, y);
            redInk[(size_t) x] += c.getRed() > 0;
            lastGreen = c.getGreen() > 0 ? std::max (lastGreen, x) : lastGreen;
            if (c.getRed() > 0 || c.getGreen() > 0)
            {
                firstRow = std::min (firstRow, y);
                lastRow = std::max (lastRow, y);
            }
        }

    EXPECT_EQ (firstRow, 4);
    EXPECT_EQ (lastRow, 18);
    EXPECT_EQ (lastGreen, 492);
    for (int x = 0; x < caption.getWidth(); ++x)
    {
        const auto inSpan = std::any_of (std::begin (redSpans), std::end (redSpans), [x] (Span s)
                                         { return x >= s.first && x <= s.last; });
        if (! inSpan)
        {
            EXPECT_EQ (redInk[(size_t) x], 0) << "column " << x;
        }
    }
    for (auto span : redSpans)
    {
        EXPECT_GT (redInk[(size_t) span.first], 0) << span.first;
        EXPECT_GT (redInk[(size_t) span.last], 0) << span.last;
    }
}

TEST (Artwork, CreditsShineBandIsTheStatedParallelogram)
{
    const auto credits = imageOf ("credits.png");
    // First and last column of the band in row y, or -1 for both if the row has no green.
    const auto greenColumns = [&credits] (int y)
    {
        std::pair<int, int> span { -1, -1 };
        for (int x = 0; x < credits.getWidth(); ++x)
            if (credits.getPixelAt (x, y).getGreen() > 127)
                span = { span.first < 0 ? x : span.first, x };
        return span;
    };
    // Both rows are 79 columns wide, and the band shifts 15 columns left over 45 rows, one column
    // for every three rows. Rounding that slant is why the width below may vary by one.
    EXPECT_EQ (greenColumns (0), std::make_pair (16, 94));
    EXPECT_EQ (greenColumns (45), std::make_pair (1, 79));
    for (int y = 0; y < credits.getHeight(); ++y)
    {
        const auto span = greenColumns (y);
        EXPECT_LE (span.second, 94);
        EXPECT_NEAR (span.second - span.first + 1, 79, 1);
        // Row 0 is compared with itself, as it has no row above.
        EXPECT_LE (span.first, greenColumns (std::max (0, y - 1)).first); // leaning right: never moves right going down
    }

    int logo = 0;
    for (int y = 0; y < credits.getHeight(); ++y)
        for (int x = 0; x < credits.getWidth(); ++x)
            logo += credits.getPixelAt (x, y).getRed() > 127;
    // The logo must cover more than a tenth of the picture, 680 of 6808 pixels.
    EXPECT_GT (logo, 148 * 46 / 10);
}

// Size and contents must both match, so a changed caption or font picture needs its embedded array
// made anew as well.
TEST (Artwork, EmbeddedBytesAreTheCommittedPngs)
{
    const auto caption = bytesOf ("caption.png");
    const auto font = bytesOf ("font.png");
    EXPECT_EQ (caption, juce::MemoryBlock (brimwork::captionPng, (size_t) brimwork::captionPngSize));
    EXPECT_EQ (font, juce::MemoryBlock (brimwork::fontPng, (size_t) brimwork::fontPngSize));
}
