#include "brimwork_picture_preload.h"

#include <algorithm>
#include <limits>

brimwork_picture_preload::brimwork_picture_preload (const void* bytesIn, int numBytesIn)
    : bytes (bytesIn)
    , numBytes (numBytesIn)
{
}

brimwork_picture_preload::~brimwork_picture_preload()
{
    const std::lock_guard<std::mutex> guard (lock);

    if (pending.valid())
        pending.wait();
}

void brimwork_picture_preload::start()
{
    const std::lock_guard<std::mutex> guard (lock);

    if (pending.valid())
        return;

    try
    {
        pending = std::async (std::launch::async, [this]
                              { return decode(); });
    }
    catch (const std::system_error&)
    {
        // No thread to be had: take() decodes on its own thread then.
    }
}

juce::Image brimwork_picture_preload::take()
{
    std::future<juce::Image> decoding;

    {
        const std::lock_guard<std::mutex> guard (lock);
        decoding = std::move (pending);
    }

    return decoding.valid() ? decoding.get() : decode();
}

juce::Image brimwork_picture_preload::decode() const
{
    // Not through JUCE's image cache, which would keep the picture for
    // seconds after the texture has taken it.
    return juce::ImageFileFormat::loadFrom (bytes, static_cast<size_t> (numBytes));
}

juce::Point<int> brimwork_picture_preload::declaredSize (const void* data, int size)
{
    // The 8-byte signature, then the IHDR chunk: length (13), type, width and
    // height as big-endian 32-bit numbers.
    static constexpr unsigned char signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    static constexpr unsigned char header[] = { 0, 0, 0, 13, 'I', 'H', 'D', 'R' };
    constexpr int widthAt = 16, heightAt = 20, headerEnd = 24;

    if (data == nullptr || size < headerEnd)
        return {};

    const auto* b = static_cast<const unsigned char*> (data);

    if (! std::equal (std::begin (signature), std::end (signature), b)
        || ! std::equal (std::begin (header), std::end (header), b + sizeof (signature)))
        return {};

    const auto number = [b] (int at)
    { return static_cast<juce::int64> (juce::ByteOrder::bigEndianInt (b + at)); };
    const auto width = number (widthAt), height = number (heightAt);

    // The format allows up to 2^31 - 1 a side.
    if (width <= 0 || height <= 0 || width > std::numeric_limits<int>::max() || height > std::numeric_limits<int>::max())
        return {};

    return { static_cast<int> (width), static_cast<int> (height) };
}
