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

using Converter = void (*) (const juce::Image::BitmapData&, int, int, juce::PixelARGB*);

Converter converterFor (juce::Image::PixelFormat format)
{
    switch (format)
    {
        case juce::Image::ARGB:
            return convertRows<juce::PixelARGB>;
        case juce::Image::RGB:
            return convertRows<juce::PixelRGB>;
        case juce::Image::SingleChannel:
            return convertRows<juce::PixelAlpha>;
        case juce::Image::UnknownFormat:
        default:
            return nullptr;
    }
}

/** Writes every row of the bound texture, whose storage has the picture's size. */
void uploadRows (const juce::Image::BitmapData& source, Converter convert)
{
    const int w = source.width, h = source.height;
    std::vector<juce::PixelARGB> strip (static_cast<size_t> (w) * static_cast<size_t> (std::min (stripRows, h)));
    glPixelStorei (GL_UNPACK_ALIGNMENT, 1);

    for (int first = 0; first < h; first += stripRows)
    {
        const int rows = std::min (stripRows, h - first);
        convert (source, first, rows, strip.data());
        glTexSubImage2D (GL_TEXTURE_2D, 0, 0, first, w, rows, juce::JUCE_RGBA_FORMAT, GL_UNSIGNED_BYTE, strip.data());
    }
}
} // namespace

namespace brimwork
{
bool uploadFlipped (juce::OpenGLTexture& texture, const juce::Image& image)
{
    const juce::Image::BitmapData source (image, juce::Image::BitmapData::readOnly);
    const auto convert = converterFor (source.pixelFormat);

    if (convert == nullptr)
        return false;

    // Storage only; every row is written below. An OpenGL 3.2 context takes
    // any size, so the texture is exactly the picture's size.
    texture.loadARGB (nullptr, source.width, source.height);
    jassert (texture.getWidth() == source.width && texture.getHeight() == source.height);

    texture.bind();
    uploadRows (source, convert);
    return true;
}

GLuint makeFlipped (const juce::Image& image)
{
    if (! image.isValid())
        return 0;

    const juce::Image::BitmapData source (image, juce::Image::BitmapData::readOnly);
    const auto convert = converterFor (source.pixelFormat);

    if (convert == nullptr)
        return 0;

    GLuint id = 0;
    glGenTextures (1, &id);
    glBindTexture (GL_TEXTURE_2D, id);
    // The storage juce::OpenGLTexture::loadARGB gives a picture of this size.
    glTexImage2D (GL_TEXTURE_2D, 0, GL_RGBA, source.width, source.height, 0, juce::JUCE_RGBA_FORMAT, GL_UNSIGNED_BYTE, nullptr);
    uploadRows (source, convert);
    return id;
}
} // namespace brimwork
