// processBlock must neither allocate nor lock. This binary replaces the global
// allocation functions and pthread_mutex_lock with counting versions; a
// thread-local switch limits the counting to the code under test.

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <pthread.h>

namespace
{
// Per thread, so allocations and locks made by other threads during a measurement are not counted.
thread_local bool counting = false;
std::atomic<int> allocations { 0 };
std::atomic<int> locks { 0 };

using MutexLock = int (*) (pthread_mutex_t*);
MutexLock realMutexLock = nullptr;

void* countedAllocation (std::size_t size)
{
    if (counting)
        ++allocations;

    // malloc may return null for size zero, but operator new must return a valid pointer, so one
    // byte is requested.
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

// Switches counting on for a scope and off again even if an exception leaves it. Scopes do not
// nest: the end of an inner one also stops the outer.
struct Counting
{
    Counting() { counting = true; }
    ~Counting() { counting = false; }
};
} // namespace

void* operator new (std::size_t size) { return countedAllocation (size); }
void* operator new[] (std::size_t size) { return countedAllocation (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    // RTLD_NEXT finds the definition after this one; calling pthread_mutex_lock by name would
    // recurse forever.
    if (realMutexLock == nullptr)
        realMutexLock = reinterpret_cast<MutexLock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));

    if (counting)
        ++locks;

    return realMutexLock (mutex);
}

TEST (RealtimeSafety, CountersSeeAllocationsAndLocks)
{
    // The instruments themselves work: a vector and a std::mutex are seen.
    allocations = 0;
    locks = 0;
    std::mutex mutex;
    {
        Counting scope;
        std::vector<int> v (100);
        const std::lock_guard<std::mutex> lock (mutex);
    }
    EXPECT_GE (allocations.load(), 1);
    EXPECT_GE (locks.load(), 1);
}

TEST (RealtimeSafety, ProcessBlockAllocatesNothingAndTakesNoLock)
{
    ScopedAppDataFolder appData;
    auto processor = makeProcessor();
    processor->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    for (bool stereo : { false, true })
    {
        // Set before counting starts, because notifying listeners is not part of the code under
        // test.
        processor->parameterState.getParameter ("stereo")->setValueNotifyingHost (stereo ? 1.0f : 0.0f);

        // Sample 100 is 2 * sin(10), about -1.09, so the clip path runs too. The NaN below covers
        // the non-finite path.
        for (int i = 0; i < 512; ++i)
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, i, std::sin ((float) i * 0.1f) * (i == 100 ? 2.0f : 0.5f));

        buffer.setSample (0, 7, std::numeric_limits<float>::quiet_NaN());

        allocations = 0;
        locks = 0;
        {
            Counting scope;
            // Outside standalone mode the block passes through unchanged, so all 100 rounds see
            // the same overs and NaN.
            for (int block = 0; block < 100; ++block)
                processor->processBlock (buffer, midi);
        }
        EXPECT_EQ (allocations.load(), 0);
        EXPECT_EQ (locks.load(), 0);
    }
}
