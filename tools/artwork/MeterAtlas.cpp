#include "MeterAtlas.h"

#include "ArtworkFonts.h"
#include "MeterFace.h"

#include <cmath>
#include <vector>

namespace
{
/** How much of the pixel [x, x + 1] the interval [from, to] covers. */
float coverage (int x, float from, float to)
{
    return juce::jlimit (0.0f, 1.0f, juce::jmin (to, (float) x + 1.0f) - juce::jmax (from, (float) x));
}

/** One pass of a Gaussian blur along rows (or columns), edges extended. */
std::vector<float> blur (const std::vector<float>& in, int size, float sigma, bool alongRows)
{
    const auto reach = (int) std::ceil (sigma * 3.0f);
    std::vector<float> kernel ((size_t) (2 * reach + 1));
    float total = 0;
    for (int i = -reach; i <= reach; ++i)
        total += kernel[(size_t) (i + reach)] = std::exp (-0.5f * (float) (i * i) / (sigma * sigma));

    std::vector<float> out (in.size());
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            float sum = 0;
            for (int i = -reach; i <= reach; ++i)
            {
                const auto sx = alongRows ? juce::jlimit (0, size - 1, x + i) : x;
                const auto sy = alongRows ? y : juce::jlimit (0, size - 1, y + i);
                sum += kernel[(size_t) (i + reach)] * in[(size_t) (sy * size + sx)];
            }
            out[(size_t) (y * size + x)] = sum / total;
        }
    return out;
}
} // namespace

juce::Image MeterAtlas::paint()
{
    juce::Image atlas (juce::Image::RGB, width, height, true);
    juce::Graphics g (atlas);

    const MeterGeometry faces[] = { MeterGeometry::stereoLeft(), MeterGeometry::stereoRight(), MeterGeometry::single() };
    const MeterFace::Layer rows[] = { MeterFace::Layer::lampOff, MeterFace::Layer::lampLit, MeterFace::Layer::needleColour, MeterFace::Layer::idMap };

    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 4; ++row)
            g.drawImageAt (MeterFace::paint (faces[column], rows[row]), column * MeterGeometry::cellWidth, row * MeterGeometry::cellHeight);

    const auto needle = paintNeedle();
    g.drawImageAt (needle, needleColumnX, 0);
    g.drawImageAt (paintShadow (needle), needleColumnX, MeterGeometry::cellHeight);

    // The maker's web address low in the needle column's id-map row, which the
    // shader never samples.
    g.setColour (juce::Colour (200, 200, 200));
    g.setFont (ArtworkFonts::get (ArtworkFonts::Face::sans, 30.0f));
    g.drawText ("www.brimwork.com", juce::Rectangle<int> (needleColumnX, height - 110, needlePictureSize, 60), juce::Justification::centred);

    return atlas;
}

juce::Image MeterAtlas::paintNeedle()
{
    // A thin blade, a little wider near the pivot, with a tapered tip; the red
    // and blue coverage are shifted half a pixel apart so the edges show fringes.
    constexpr float centre = needlePictureSize * 0.5f;
    constexpr float fringeShift = 0.45f;
    juce::Image image (juce::Image::RGB, needlePictureSize, needlePictureSize, true);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int y = needleTopGap; y < needlePictureSize; ++y)
    {
        const auto fromTip = (float) (y - needleTopGap) + 0.5f;
        const auto fromPivot = (float) (needlePictureSize - y);
        auto halfWidth = 0.95f + 0.6f * juce::jlimit (0.0f, 1.0f, 1.0f - fromPivot / 160.0f); // wider over the last 160 rows
        halfWidth *= juce::jlimit (0.45f, 1.0f, fromTip / 14.0f); // 14-pixel tapered tip

        for (int x = (int) centre - 4; x <= (int) centre + 4; ++x)
        {
            const auto channel = [&] (float shift)
            { return coverage (x, centre - halfWidth + shift, centre + halfWidth + shift); };
            pixels.setPixelColour (x, y, juce::Colour::fromFloatRGBA (channel (-fringeShift), channel (0.0f), channel (fringeShift), 1.0f));
        }
    }
    return image;
}

juce::Image MeterAtlas::paintShadow (const juce::Image& needle)
{
    constexpr float sigma = 6.5f; // blurs the blade to about 33 pixels
    constexpr float darkest = 0.53f; // the shadow's peak grey
    const auto size = needlePictureSize;

    std::vector<float> line ((size_t) (size * size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            line[(size_t) (y * size + x)] = needle.getPixelAt (x, y).getFloatGreen();

    const auto blurred = blur (blur (line, size, sigma, true), size, sigma, false);
    float peak = 0;
    for (auto v : blurred)
        peak = juce::jmax (peak, v);

    juce::Image image (juce::Image::RGB, size, size, true);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const auto grey = blurred[(size_t) (y * size + x)] / peak * darkest;
            pixels.setPixelColour (x, y, juce::Colour::fromFloatRGBA (grey, grey, grey, 1.0f));
        }
    return image;
}
