#include "brimwork_picture_preload.h"

#include <chrono>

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

std::optional<juce::Image> brimwork_picture_preload::takeIfDecoded()
{
    start();
    std::future<juce::Image> decoded;

    {
        const std::lock_guard<std::mutex> guard (lock);

        if (pending.valid() && pending.wait_for (std::chrono::seconds (0)) != std::future_status::ready)
            return std::nullopt;

        decoded = std::move (pending);
    }

    // No worker to be had: decoded here, once.
    return decoded.valid() ? decoded.get() : decode();
}

juce::Image brimwork_picture_preload::decode() const
{
    // Not through JUCE's image cache, which would keep the picture for
    // seconds after the texture has taken it.
    return juce::ImageFileFormat::loadFrom (bytes, static_cast<size_t> (numBytes));
}
