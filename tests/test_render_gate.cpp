#include "brimwork_render_gate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace
{
/** Waits for a condition, at most five seconds. */
template <typename Condition>
bool eventually (Condition condition)
{
    const auto end = std::chrono::steady_clock::now() + 5s;

    while (! condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;

        std::this_thread::sleep_for (1ms);
    }

    return true;
}
} // namespace

TEST (RenderGate, WindowChangesHappenWhileTheRenderThreadStandsStill)
{
    // A render thread as JUCE's runs it: frames one after another, each
    // passing the gate first; what it does between frames (the platform's
    // context calls) is the part a window change must never meet.
    brimwork_render_gate gate;
    std::atomic<bool> running { true };
    std::atomic<int> frames { 0 };

    std::thread render ([&]
                        {
                            while (running)
                            {
                                gate.parkIfHeld();
                                ++frames;
                                std::this_thread::sleep_for (1ms);
                            } });

    constexpr int changes = 50;

    for (int change = 0; change < changes; ++change)
    {
        ASSERT_TRUE (gate.hold ([] {})) << "change " << change;
        const int before = frames;
        std::this_thread::sleep_for (2ms); // the window change itself
        EXPECT_EQ (frames.load(), before) << "the render thread ran on during change " << change;
        gate.release();
    }

    const int after = frames;
    EXPECT_TRUE (eventually ([&]
                             { return frames > after + 5; }))
        << "the render thread did not go on";
    running = false;
    render.join();
    EXPECT_EQ (gate.heldChanges(), changes);
}

TEST (RenderGate, NeitherSideWaitsForAThreadThatDoesNotCome)
{
    brimwork_render_gate gate;

    // No render thread: the hold gives up, and leaves no wish behind that
    // would stop a later frame.
    EXPECT_FALSE (gate.hold ([] {}));
    std::atomic<bool> passed { false };
    std::thread frame ([&]
                       {
                           gate.parkIfHeld();
                           passed = true; });
    EXPECT_TRUE (eventually ([&]
                             { return passed.load(); }));
    frame.join();

    // Held and never released: the render thread goes on by itself.
    std::atomic<bool> holding { false };
    std::atomic<bool> wentOn { false };
    std::thread stuck ([&]
                       {
                           while (! holding)
                               gate.parkIfHeld(); // stops here once the hold comes
                           wentOn = true; });
    EXPECT_TRUE (gate.hold ([] {}));
    holding = true;
    EXPECT_TRUE (eventually ([&]
                             { return wentOn.load(); }));
    stuck.join();
    gate.release();
}

TEST (RenderGate, AHoldReleasedLateStopsOneFrameNotEveryFrame)
{
    // One render thread draws every window of the process: a hold whose
    // release comes late (posted to a host's idle loop) stops the frame it
    // was made for, and no frame after it.
    brimwork_render_gate gate;
    std::atomic<bool> holding { false };
    std::atomic<int> stops { 0 }, frames { 0 };

    std::thread render ([&]
                        {
                            while (! holding)
                                std::this_thread::sleep_for (1ms);

                            for (int frame = 0; frame < 5; ++frame)
                            {
                                if (gate.parkIfHeld())
                                    ++stops;
                                ++frames;
                            } });

    // The frames start once the hold is wanted (it asks for a frame then).
    EXPECT_TRUE (gate.hold ([&]
                            { holding = true; }));
    EXPECT_TRUE (eventually ([&]
                             { return frames == 5; }));
    render.join();
    EXPECT_EQ (stops.load(), 1);

    // A new hold stops the next frame again.
    std::atomic<bool> stopped { false };
    std::thread next ([&]
                      {
                          while (! gate.parkIfHeld())
                              std::this_thread::sleep_for (1ms);
                          stopped = true; });
    gate.release();
    EXPECT_TRUE (gate.hold ([] {}));
    gate.release();
    EXPECT_TRUE (eventually ([&]
                             { return stopped.load(); }));
    next.join();
}
