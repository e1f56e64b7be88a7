#include "brimwork_texture_upload.h"

#include <vector>

using namespace juce::gl;

namespace
{
// Rows converted and uploaded at once: the 2875-pixel-wide meter atlas makes
// strips of 736 KB, small enough to stay in cache and reuse without faults.
constexpr int stripRows = 64;

/** Texture rows [first, first + rows) from the picture, whose rows run the
    other way, as loadImage converts them (PixelARGB::set). */
template <class PixelType>
void convertRows (const juce::Image::BitmapData& source, int first, int rows, juce::PixelARGB* destination)
{
    for (int k = 0; k < rows; ++k)
    {
        const auto* from = reinterpret_cast<const PixelType*> (source.getLinePointer (source.height - 1 - (first + k)));
        auto* to = destination + static_cast<size_t> (k) * static_cast<size_t> (source.width);

        for (int x = 0; x < source.width; ++x)
            to[x].set (from[x]);
    }
}
} // namespace

namespace brimwork
{
bool uploadFlipped (juce::OpenGLTexture& texture, const juce::Image& image)
{
    const juce::Image::BitmapData source (image, juce::Image::BitmapData::readOnly);
    void (*convert) (const juce::Image::BitmapData&, int, int, juce::PixelARGB*) = nullptr;

    switch (source.pixelFormat)
    {
        case juce::Image::ARGB:
            convert = convertRows<juce::PixelARGB>;
            break;
        case juce::Image::RGB:
            convert = convertRows<juce::PixelRGB>;
            break;
        case juce::Image::SingleChannel:
            convert = convertRows<juce::PixelAlpha>;
            break;
        case juce::Image::UnknownFormat:
        default:
            return false;
    }

    const int w = source.width, h = source.height;

    // Storage only; every row is written below. An OpenGL 3.2 context takes
    // any size, so the texture is exactly the picture's size.
    texture.loadARGB (nullptr, w, h);
    jassert (texture.getWidth() == w && texture.getHeight() == h);

    std::vector<juce::PixelARGB> strip (static_cast<size_t> (w) * static_cast<size_t> (std::min (stripRows, h)));
    texture.bind();
    glPixelStorei (GL_UNPACK_ALIGNMENT, 1);

    for (int first = 0; first < h; first += stripRows)
    {
        const int rows = std::min (stripRows, h - first);
        convert (source, first, rows, strip.data());
        glTexSubImage2D (GL_TEXTURE_2D, 0, 0, first, w, rows, juce::JUCE_RGBA_FORMAT, GL_UNSIGNED_BYTE, strip.data());
    }

    return true;
}
} // namespace brimwork
