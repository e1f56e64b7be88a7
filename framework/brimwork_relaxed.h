#pragma once

#include <atomic>

namespace brimwork
{
/** A single word shared between threads with relaxed loads and stores.

    Used for values one thread writes and another only samples (parameter
    values read by the audio thread, needle positions read by the render
    thread), where no ordering with other memory is needed. Unlike
    std::atomic it can be copied, so it can live in plain records that get
    copied as a whole on the message thread.
*/
template <typename T>
class Relaxed
{
public:
    static_assert (std::atomic<T>::is_always_lock_free, "must be usable on the audio thread");

    Relaxed() noexcept = default;
    Relaxed (T initial) noexcept
        : value (initial)
    {
    } // NOLINT: implicit on purpose
    Relaxed (const Relaxed& other) noexcept
        : value (other.load())
    {
    }

    Relaxed& operator= (const Relaxed& other) noexcept
    {
        store (other.load());
        return *this;
    }

    Relaxed& operator= (T newValue) noexcept
    {
        store (newValue);
        return *this;
    }

    operator T() const noexcept { return load(); } // NOLINT: implicit on purpose

    T load() const noexcept { return value.load (std::memory_order_relaxed); }
    void store (T newValue) noexcept { value.store (newValue, std::memory_order_relaxed); }

private:
    std::atomic<T> value {};
};
} // namespace brimwork
