#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

/** Keeps a window's render thread out of the way while the message thread
    moves or resizes the window.

    Moving or resizing a window makes JUCE move its OpenGL surface at once,
    on the message thread (on Windows a SetWindowPos on the context's child
    window), while the render thread makes the context current and releases
    it around every frame (wglMakeCurrent). Wine's OpenGL layer deadlocks when
    the two meet. So the message thread asks the render thread to stop inside
    its next frame, where the render thread lets its context go and waits;
    the window changes with no context current and no context call in
    flight; then the render thread takes its context back and draws on.

    Neither side waits long: the message thread gives up waiting after
    `holdTimeoutMs` (a render thread that does not come, such as one whose
    window is not on screen yet, cannot be waiting in the platform's calls for
    this window), and the render thread goes on after `parkTimeoutMs` whatever
    happens.
*/
class brimwork_render_gate
{
public:
    /** How long the message thread waits for the render thread to stop. */
    static constexpr int holdTimeoutMs = 100; // several frames of the software renderer, even under load
    /** How long the render thread stays stopped at most. */
    static constexpr int parkTimeoutMs = 250; // far beyond any window change

    /** Asks the render thread to stop inside its next frame, which
        `requestFrame` asks for, and waits for it. True when it stopped.
        Message thread. */
    bool hold (const std::function<void()>& requestFrame);

    /** Lets a stopped render thread go on. Message thread. */
    void release();

    /** Stops here while the message thread holds the gate, once for each
        hold: a hold whose stop ran out of time (parkTimeoutMs) does not stop
        the frames after it. `letGo` runs before stopping and `takeBack`
        after (they release and make current the frame's context, so that no
        context of this thread is current while the window changes). True
        when it stopped. Render thread, at the start of every frame. */
    bool parkIfHeld (const std::function<void()>& letGo = {}, const std::function<void()>& takeBack = {});

    /** How many window changes found the render thread stopped (tests).
        Message thread. */
    int heldChanges() const noexcept { return held; }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool wanted = false; // guarded by mutex
    unsigned requests = 0; // guarded by mutex: holds asked for
    unsigned parkedFor = 0; // guarded by mutex: the request the render thread stopped for
    int held = 0; // message thread
};
