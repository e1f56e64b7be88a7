/*
 * Draws byte strings as fixed-size cells from a 16 x 16 glyph atlas, either with OpenGL or through
 * juce::Graphics. For OpenGL, init() takes the program and uploads the atlas, draw() then splits
 * the text into lines and issues one quad per byte, and release() drops both again. The CPU-side
 * atlas survives release(), so a later init() can upload it to a new context. The other path turns
 * the atlas into a coverage image once with glyphCoverage() and hands that to paintGlyphs(), with
 * no OpenGL context involved.
 */
#include "brimwork_text.h"
#include "brimwork_font_data.h"
#include "brimwork_glsl.h"
#include "brimwork_quad_attribute.h"

#include <algorithm>
#include <cmath>

using namespace juce::gl;

namespace
{
// Cells per atlas row and column (16 x 16 = 256 byte values).
constexpr int cellsPerRow = 16;
constexpr float cellFraction = 1.0f / cellsPerRow;
// Nudges texture lookups off the cell edge so the neighbouring cell never bleeds in.
constexpr float cellInset = 1e-5f;

/** How many glyphs the line starting at `start` holds, and where the next
    line starts. A line ends at a line feed (consumed) or when one more glyph
    would run past the target's right edge. */
struct Line
{
    int glyphs = 0;
    const char* next = nullptr;
};

// Positions are fractions of the target's width, so 1.0 is its right edge. With 8-pixel cells on a
// 100-pixel target a glyph is 0.08 wide: after 12 glyphs a 13th would reach 1.04, so the line ends
// at 12. The test follows the count, so a line takes at least one byte even when a cell is wider
// than the target, and draw()'s loop always advances.
Line measureLine (const char* start, const char* end, float glyphWidth)
{
    int n = 0;

    for (auto* p = start; p < end; ++p)
    {
        if (*p == '\n')
            return { n, p + 1 };

        ++n;

        if (static_cast<float> (n + 1) * glyphWidth > 1.0f)
            return { n, p + 1 };
    }

    return { n, end };
}
} // namespace

brimwork_text::brimwork_text (Font font)
    : vertexSource (brimwork::glsl::textVertex)
    , fragmentSource (brimwork::glsl::textFragment)
{
    // With Font::none the atlas stays invalid and init() uploads nothing until the owner has
    // assigned one.
    if (font == Font::builtIn)
    {
        // The built-in font's atlas: 16 x 16 cells of 8 x 16 pixels.
        atlas = juce::ImageCache::getFromMemory (brimwork::fontPng, brimwork::fontPngSize);
        atlasWidth = 128;
        atlasHeight = 256;
        lineHeight = 16;
        cellWidth = 8;
        cellHeight = 16;
        autoScale = false;
    }
}

brimwork_text::~brimwork_text()
{
    vertexSource = {};
    fragmentSource = {};
    shader.reset();
    atlas = {};
    atlasTexture.release();
}

juce::Image brimwork_text::glyphCoverage (bool bolder) const
{
    if (! atlas.isValid())
        return {};

    juce::Image coverage (juce::Image::SingleChannel, atlas.getWidth(), atlas.getHeight(), true, juce::SoftwareImageType());

    for (int y = 0; y < atlas.getHeight(); ++y)
        for (int x = 0; x < atlas.getWidth(); ++x)
        {
            int k = atlas.getPixelAt (x, y).getRed();

            // Reads the untouched atlas, not the coverage being written, so ink spreads by one
            // texel and no further. The sum is capped: 200 beside 100 gives 255. Column 0 has no
            // left neighbour.
            if (bolder && x > 0)
                k = std::min (255, k + atlas.getPixelAt (x - 1, y).getRed());

            coverage.setPixelAt (x, y, juce::Colour::fromRGBA (255, 255, 255, static_cast<juce::uint8> (k)));
        }

    return coverage;
}

// Draws a single row: there is no wrapping, and a line feed is painted as a cell like any other
// byte.
void brimwork_text::paintGlyphs (juce::Graphics& g, const juce::Image& coverage, const juce::String& text, float x, float top, float cellW, float cellH)
{
    if (! coverage.isValid())
        return;

    const int sourceW = coverage.getWidth() / cellsPerRow, sourceH = coverage.getHeight() / cellsPerRow;

    for (const char* p = text.toRawUTF8(); *p != 0; ++p, x += cellW)
    {
        // Made unsigned first, since a plain char may be negative above 127 and would give a cell
        // outside the image. Byte 65 lies in column 1, row 4, which is (8, 64) in an atlas of 8 x
        // 16 cells.
        const auto code = static_cast<int> (static_cast<unsigned char> (*p));
        g.drawImage (coverage.getClippedImage ({ (code % cellsPerRow) * sourceW, (code / cellsPerRow) * sourceH, sourceW, sourceH }),
                     juce::Rectangle<float> (x, top, cellW, cellH),
                     juce::RectanglePlacement::stretchToFit,
                     true);
    }
}

// The tolerance at both ends absorbs rounding in a density: 1.5 is fractional, while 2.0 and
// 1.999995 count as whole. Zero and negative values are never fractional.
bool brimwork_text::isFractionalDpi (float value) noexcept
{
    // Thresholds as single-precision values, compared in double.
    constexpr float nearlyZero = 1e-5f;
    constexpr float nearlyOne = 0.99999f;
    const double f = std::fmod (static_cast<double> (value), 1.0);
    return f > static_cast<double> (nearlyZero) && f < static_cast<double> (nearlyOne);
}

void brimwork_text::init (juce::OpenGLContext& newContext, std::shared_ptr<brimwork_program> program, float newBannerFraction, int newTargetWidth, int newTargetHeight, float newDpi)
{
    context = &newContext;
    shader = std::move (program);
    bannerFraction = newBannerFraction;
    targetWidth = newTargetWidth;
    targetHeight = newTargetHeight;
    dpi = newDpi;

    if (atlas.isValid())
    {
        atlasTexture.loadImage (atlas);
        // The wrap mode applies to the bound texture. draw() relies on GL_REPEAT for bytes
        // 128-255, whose texture coordinates are negative.
        atlasTexture.bind();
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
}

void brimwork_text::release()
{
    // The program is the window's (its registry releases it).
    shader.reset();
    atlasTexture.release();
}

void brimwork_text::draw (float fgRed, float fgGreen, float fgBlue, float fgAlpha, float bgRed, float bgGreen, float bgBlue, float bgAlpha, const juce::String& text, float x, float y, float hAlign, float vAlign)
{
    if (shader == nullptr)
        return;

    // The owner may assign these from another thread, so each is read once and the whole draw
    // works with the same value.
    const int width = targetWidth;
    const int height = targetHeight;
    const float density = dpi;
    const float banner = bannerFraction;

    shader->use();
    glActiveTexture (GL_TEXTURE0);
    atlasTexture.bind();

    const bool fractional = isFractionalDpi (density);
    // Chosen on every draw, because the density can change after init() without a new upload.
    const GLint filter = fractional ? GL_LINEAR : GL_NEAREST;
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);

    const auto program = shader->getProgramID();
    // A whole density is passed as 0, so the shader receives a non-zero value only together with
    // linear filtering.
    glUniform1f (glGetUniformLocation (program, "dpi"), fractional ? density : 0.0f);
    glUniform1i (glGetUniformLocation (program, "tex"), 0);
    glUniform4f (glGetUniformLocation (program, "fg"), fgRed, fgGreen, fgBlue, fgAlpha);
    glUniform4f (glGetUniformLocation (program, "bg"), bgRed, bgGreen, bgBlue, bgAlpha);
    glUniform2f (glGetUniformLocation (program, "res"), static_cast<float> (atlasWidth), static_cast<float> (atlasHeight));

    // A target of no size has nowhere to put glyphs.
    if (width <= 0 || height <= 0)
        return;

    const brimwork::QuadAttribute aPos (program, "aPos");

    if (! aPos.isValid())
        return;

    const float glyphWidth = static_cast<float> (cellWidth) / static_cast<float> (width);
    const float glyphHeight = static_cast<float> (cellHeight) / static_cast<float> (height);
    const float linePitch = static_cast<float> (lineHeight) / static_cast<float> (height);

    const char* begin = text.toRawUTF8();
    const char* end = begin + text.getNumBytesAsUTF8();

    // Every line feed and every wrap starts a line, so a text ending in either
    // has one more, empty, line.
    int lines = 1;
    int count = 0;

    // Counts lines by the same rule as measureLine(). The two must stay in step, or vertical
    // alignment would work from a different number of lines than is drawn.
    for (auto* p = begin; p < end; ++p)
    {
        if (*p == '\n' || static_cast<float> (++count + 1) * glyphWidth > 1.0f)
        {
            ++lines;
            count = 0;
        }
    }

    const auto posLocation = glGetUniformLocation (program, "pos");
    const auto texposLocation = glGetUniformLocation (program, "texpos");
    // In units of lines: three lines centred with vAlign 0.5 start 1.5 lines above the anchor.
    float lineOffset = -vAlign * static_cast<float> (lines);
    // Scales y to the part outside the banner: with a banner of 0.25, y = 1 lands at 0.75.
    const float top = (1.0f - banner) * y;

    for (auto* lineStart = begin; lineStart < end;)
    {
        const auto line = measureLine (lineStart, end, glyphWidth);
        int column = 0;

        for (auto* p = lineStart; p < line.next; ++p)
        {
            // The range up to line.next includes the line feed that ended the line; it takes no
            // column and draws nothing.
            if (*p == '\n')
                continue;

            // The byte as a signed 8-bit number: bytes 128-255 give negative
            // cells, which the repeating wrap maps onto the unsigned cell.
            const auto b = static_cast<float> (static_cast<signed char> (*p));
            glUniform4f (posLocation,
                         x + (static_cast<float> (column) - static_cast<float> (line.glyphs) * hAlign) * glyphWidth,
                         top + lineOffset * linePitch,
                         glyphWidth,
                         glyphHeight);
            // Byte 255 is -1 here: column -1/16 and row -1/16 both wrap to 15/16, the last cell.
            // The row needs floor, as truncation would put -1 in row 0.
            glUniform4f (texposLocation,
                         std::fmod (b, static_cast<float> (cellsPerRow)) * cellFraction + cellInset,
                         std::floor (b * cellFraction) * cellFraction + cellInset,
                         cellFraction,
                         cellFraction);
            aPos.draw();
            ++column;
        }

        lineOffset += 1.0f;
        lineStart = line.next;
    }
}
