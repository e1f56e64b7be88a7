#pragma once

#include <juce_events/juce_events.h>

#include <algorithm>

namespace juce
{
// One step of JUCE's message loop (defined in its platform messaging code):
// what MessageManager::runDispatchLoopUntil repeats. That wrapper exists only
// with modal loops compiled in, which the product leaves out (they are unsafe
// inside many hosts); tests and benchmarks drive the loop with the step itself.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

/** Dispatches messages for about `ms` milliseconds, sleeping a millisecond
    whenever none is waiting. Message thread. */
inline void runMessageLoopFor (int ms)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (std::max (ms, 0));

    do
    {
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    } while (juce::Time::getMillisecondCounter() < end);
}
