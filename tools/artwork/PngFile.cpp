/*
 * Encodes pixels as complete PNG streams in memory. Each public method builds one block of rows
 * from top to bottom, with a filter-type byte ahead of each row's data, and passes it to assemble
 * together with the bit depth and colour type that describe it. Truecolour rows get the filter
 * that scores best for that row, while palette and 1-bit rows are stored unfiltered. assemble then
 * compresses the block and wraps it in chunks, each with its own length and checksum.
 */
#include "PngFile.h"

#include <array>
#include <cstdlib>

namespace
{
// CRC-32 as PNG defines it (polynomial 0xedb88320, reflected).
juce::uint32 crc32 (const juce::uint8* data, size_t size, juce::uint32 crc = 0xffffffffu)
{
    // Built on the first call and kept. Entry n is what byte n leaves after eight single-bit
    // steps, so the loop below can take a whole byte at a time.
    static const auto table = []
    {
        std::array<juce::uint32, 256> t {};
        for (juce::uint32 n = 0; n < 256; ++n)
        {
            auto c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1u) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();

    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xffu] ^ (crc >> 8);
    // Returned without the final inversion, which writeChunk applies. A result can therefore be
    // passed back in as `crc` to continue over more data.
    return crc;
}

void writeBigEndian (juce::MemoryOutputStream& out, juce::uint32 value)
{
    out.writeIntBigEndian ((int) value);
}

// The length field counts the body alone, but the checksum covers type and body, so the two are
// joined first. An empty body still gives 12 bytes: length 0, the type and the checksum. `type`
// must hold at least four characters.
void writeChunk (juce::MemoryOutputStream& out, const char* type, const juce::MemoryBlock& body)
{
    juce::MemoryBlock typed (type, 4);
    typed.append (body.getData(), body.getSize());
    writeBigEndian (out, (juce::uint32) body.getSize());
    out.write (typed.getData(), typed.getSize());
    writeBigEndian (out, crc32 (static_cast<const juce::uint8*> (typed.getData()), typed.getSize()) ^ 0xffffffffu);
}

// Picks whichever of left, above and above-left is nearest to a + b - c. For a = 50, b = 60, c =
// 50 the estimate is 60, so b wins. Ties go to a, then b; a decoder repeats this choice, so the
// order of the tests must stay.
int paeth (int a, int b, int c)
{
    const auto p = a + b - c;
    const auto pa = std::abs (p - a), pb = std::abs (p - b), pc = std::abs (p - c);
    return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
}

/** Filters one row of an RGB or RGBA image with each of the five PNG filters and keeps
    the one with the smallest sum of absolute values (the usual heuristic). */
void appendBestFilteredRow (juce::MemoryBlock& out,
                            const std::vector<juce::uint8>& row,
                            const std::vector<juce::uint8>& previous,
                            int bytesPerPixel)
{
    const auto size = row.size();
    std::vector<juce::uint8> best, candidate (size);
    long bestScore = -1;
    int bestType = 0;

    for (int type = 0; type < 5; ++type)
    {
        long score = 0;
        for (size_t i = 0; i < size; ++i)
        {
            // Neighbours are a whole pixel apart, so red is predicted from red. They come from
            // unfiltered rows, which a decoder has already rebuilt at this point; bytes left of
            // the row count as 0.
            const int a = i >= (size_t) bytesPerPixel ? row[i - (size_t) bytesPerPixel] : 0;
            const int b = previous[i];
            const int c = i >= (size_t) bytesPerPixel ? previous[i - (size_t) bytesPerPixel] : 0;
            const int predictor = type == 0 ? 0 : type == 1 ? a
                                              : type == 2   ? b
                                              : type == 3   ? (a + b) / 2
                                                            : paeth (a, b, c);
            // Differences wrap modulo 256: 5 predicted as 10 is stored as 251, and scored as 256 -
            // 251 = 5.
            candidate[i] = (juce::uint8) ((row[i] - predictor) & 0xff);
            score += candidate[i] < 128 ? candidate[i] : 256 - candidate[i];
        }
        // The strict comparison keeps the lower filter number on a tie, and -1 makes the first
        // candidate win unconditionally.
        if (bestScore < 0 || score < bestScore)
        {
            bestScore = score;
            bestType = type;
            best = candidate;
        }
    }

    const auto filterType = (juce::uint8) bestType;
    out.append (&filterType, 1);
    out.append (best.data(), best.size());
}
} // namespace

juce::MemoryBlock PngFile::rgb (const juce::Image& image)
{
    return truecolour (image, false);
}

juce::MemoryBlock PngFile::rgba (const juce::Image& image)
{
    return truecolour (image, true);
}

juce::MemoryBlock PngFile::truecolour (const juce::Image& image, bool withAlpha)
{
    const auto width = image.getWidth(), height = image.getHeight();
    const auto channels = withAlpha ? 4 : 3;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    juce::MemoryBlock rows;
    // Both start zeroed, which the first row relies on: PNG takes the row above it as all zeros.
    std::vector<juce::uint8> previous ((size_t) (width * channels)), row ((size_t) (width * channels));

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const auto colour = pixels.getPixelColour (x, y); // JUCE un-premultiplies here
            auto* out = row.data() + (size_t) (x * channels);
            out[0] = colour.getRed();
            out[1] = colour.getGreen();
            out[2] = colour.getBlue();
            if (withAlpha)
                out[3] = colour.getAlpha();
        }
        appendBestFilteredRow (rows, row, previous, channels);
        previous = row;
    }

    return assemble (width, height, 8, withAlpha ? 6 : 2, nullptr, rows);
}

juce::MemoryBlock PngFile::palette (int width,
                                    int height,
                                    const std::vector<juce::uint8>& indices,
                                    const std::vector<juce::Colour>& colours)
{
    // The loop copies width * height bytes whatever the vector's size, and jassert checks this
    // only in debug builds. Each index must also have an entry in `colours`.
    jassert (indices.size() == (size_t) (width * height));
    juce::MemoryBlock rows;
    const juce::uint8 noFilter = 0;

    for (int y = 0; y < height; ++y)
    {
        rows.append (&noFilter, 1);
        rows.append (indices.data() + (size_t) (y * width), (size_t) width);
    }

    return assemble (width, height, 8, 3, &colours, rows);
}

juce::MemoryBlock PngFile::grey1 (int width, int height, const std::vector<bool>& pixels)
{
    jassert (pixels.size() == (size_t) (width * height));
    juce::MemoryBlock rows;
    // Rounded up to whole bytes: 10 pixels take 2 bytes, and the last 6 bits stay 0.
    const auto bytesPerRow = (width + 7) / 8;

    for (int y = 0; y < height; ++y)
    {
        std::vector<juce::uint8> row ((size_t) bytesPerRow + 1); // filter byte 0, then the bits
        // The leftmost pixel is the highest bit. Pixel x = 10 lands in row[2], after the filter
        // byte, with mask 0x80 >> 2 = 0x20.
        for (int x = 0; x < width; ++x)
            if (pixels[(size_t) (y * width + x)])
                row[(size_t) (1 + x / 8)] |= (juce::uint8) (0x80 >> (x % 8));
        rows.append (row.data(), row.size());
    }

    return assemble (width, height, 1, 0, nullptr, rows);
}

juce::MemoryBlock PngFile::assemble (int width,
                                     int height,
                                     int bitDepth,
                                     int colourType,
                                     const std::vector<juce::Colour>* colours,
                                     const juce::MemoryBlock& filteredRows)
{
    juce::MemoryOutputStream out;
    const juce::uint8 signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    out.write (signature, sizeof (signature));

    juce::MemoryOutputStream header;
    writeBigEndian (header, (juce::uint32) width);
    writeBigEndian (header, (juce::uint32) height);
    header.writeByte ((char) bitDepth);
    header.writeByte ((char) colourType);
    header.writeByte (0); // deflate compression
    header.writeByte (0); // adaptive filtering
    header.writeByte (0); // no interlace
    writeChunk (out, "IHDR", header.getMemoryBlock());

    // The palette has to come before the image data. Entries are three bytes each, so a colour's
    // alpha is dropped.
    if (colours != nullptr)
    {
        juce::MemoryOutputStream entries;
        for (auto colour : *colours)
        {
            entries.writeByte ((char) colour.getRed());
            entries.writeByte ((char) colour.getGreen());
            entries.writeByte ((char) colour.getBlue());
        }
        writeChunk (out, "PLTE", entries.getMemoryBlock());
    }

    // Flushing a JUCE compressor stream finishes it, so all rows go in with one write, and
    // `compressed` is read only after that.
    juce::MemoryOutputStream compressed;
    {
        juce::GZIPCompressorOutputStream zlib (compressed, 9); // best compression, zlib framing
        zlib.write (filteredRows.getData(), filteredRows.getSize());
        zlib.flush();
    }
    writeChunk (out, "IDAT", compressed.getMemoryBlock());
    writeChunk (out, "IEND", {});
    return out.getMemoryBlock();
}
