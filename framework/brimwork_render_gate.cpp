#include "brimwork_render_gate.h"

#include <chrono>

bool brimwork_render_gate::hold (const std::function<void()>& requestFrame)
{
    std::unique_lock<std::mutex> lock (mutex);
    const auto request = ++requests;
    wanted = true;
    lock.unlock();

    requestFrame();

    lock.lock();

    if (changed.wait_for (lock, std::chrono::milliseconds (holdTimeoutMs), [this, request]
                          { return parkedFor == request; }))
    {
        ++held;
        return true;
    }

    // Not stopped in time: withdrawn under the lock, so it does not stop later.
    wanted = false;
    return false;
}

void brimwork_render_gate::release()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        wanted = false;
    }

    changed.notify_all();
}

bool brimwork_render_gate::parkIfHeld (const std::function<void()>& letGo, const std::function<void()>& takeBack)
{
    std::unique_lock<std::mutex> lock (mutex);

    // Once per hold: a hold still standing after this thread stopped for it
    // and went on (a release that comes late, such as one posted to a host's
    // idle loop) must not stop every frame of the shared render thread.
    if (! wanted || parkedFor == requests)
        return false;

    if (letGo)
        letGo();

    // Stopped for this request; a newer one waits for the next frame.
    const auto request = requests;
    parkedFor = request;
    changed.notify_all();
    changed.wait_for (lock, std::chrono::milliseconds (parkTimeoutMs), [this, request]
                      { return ! wanted || requests != request; });
    lock.unlock();

    if (takeBack)
        takeBack();

    return true;
}
