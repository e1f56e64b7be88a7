#pragma once

#include <juce_graphics/juce_graphics.h>

#include <future>
#include <mutex>
#include <optional>

/** An embedded picture decoded ahead of time on a worker thread of its own,
    so that a window's context creation waits only for what is left of the
    decode (and compiles its shaders meanwhile) instead of decoding on the
    render thread. The picture is handed over once and not kept: whoever
    takes it holds the only copy, and its memory goes when they drop it.

    start() and take() share one lock, taken once each; never per frame.
*/
class brimwork_picture_preload
{
public:
    /** `bytes` is an embedded resource: it outlives this object. Any thread. */
    brimwork_picture_preload (const void* bytes, int numBytes);
    /** Waits for a decode still running. The thread that owns it. */
    ~brimwork_picture_preload();

    /** Starts decoding on a worker thread, unless a decode is running or a
        decoded picture is waiting to be taken. The thread that constructs the
        processor, or the message thread. */
    void start();

    /** The decoded picture: waits for the worker, or decodes on the calling
        thread when nothing was started. Invalid when the bytes do not decode.
        The next take() decodes again. Render thread. */
    juce::Image take();

    /** The decoded picture (invalid when the bytes do not decode) if the
        worker has finished, else nothing (and the decode started, if it was
        not): for a thread that must not wait. The thread that calls start(). */
    std::optional<juce::Image> takeIfDecoded();

private:
    juce::Image decode() const;

    const void* const bytes;
    const int numBytes;
    std::mutex lock;
    std::future<juce::Image> pending; // guarded by lock

    JUCE_DECLARE_NON_COPYABLE (brimwork_picture_preload)
};
