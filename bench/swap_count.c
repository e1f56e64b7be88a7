/* LD_PRELOAD shim for bench/many_editors.cpp: counts the buffer swaps
   (glXSwapBuffers, one per frame handed to the X server) of every GLX
   drawable of the process and stamps each drawable's first swap
   (CLOCK_MONOTONIC). The host program reads the table in its own process
   through kelvo_swap_counts(), found with dlsym. Every call goes on to the
   real function. The table is written by whatever thread swaps (JUCE's one
   render thread per plug-in binary) and read by the host's main thread:
   atomics only, no lock. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <time.h>

typedef struct _XDisplay Display;
typedef unsigned long GLXDrawable;

/* Drawables a run can have: one per editor window (at most 32 in
   bench/many.sh) with plenty of room for contexts made again. */
enum
{
    slotCount = 1024
};

struct Slot
{
    GLXDrawable drawable; /* 0 while the slot is free; set once */
    unsigned long swaps;
    long long firstNanoseconds; /* written before the first count is */
};

static struct Slot slots[slotCount];

static long long monotonicNanoseconds (void)
{
    struct timespec t;
    clock_gettime (CLOCK_MONOTONIC, &t);
    return (long long) t.tv_sec * 1000000000LL + t.tv_nsec;
}

/* The drawable's slot, claimed if it has none yet; NULL when the table is full. */
static struct Slot* slotOf (GLXDrawable drawable)
{
    for (int i = 0; i < slotCount; ++i)
    {
        GLXDrawable seen = __atomic_load_n (&slots[i].drawable, __ATOMIC_ACQUIRE);

        if (seen == 0)
        {
            GLXDrawable expected = 0;

            if (__atomic_compare_exchange_n (&slots[i].drawable, &expected, drawable, 0, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
                return &slots[i];

            seen = expected;
        }

        if (seen == drawable)
            return &slots[i];
    }

    return NULL;
}

void glXSwapBuffers (Display* display, GLXDrawable drawable)
{
    static void (*real) (Display*, GLXDrawable);

    if (! real)
        *(void**) &real = dlsym (RTLD_NEXT, "glXSwapBuffers");
    if (real)
        real (display, drawable);

    struct Slot* slot = slotOf (drawable);

    if (! slot)
        return;

    if (__atomic_load_n (&slot->swaps, __ATOMIC_RELAXED) == 0)
        __atomic_store_n (&slot->firstNanoseconds, monotonicNanoseconds(), __ATOMIC_RELAXED);

    __atomic_add_fetch (&slot->swaps, 1, __ATOMIC_RELEASE);
}

/* Copies up to `capacity` drawables that have swapped at least once, with
   their swap counts and first swaps (CLOCK_MONOTONIC nanoseconds); returns
   how many it copied. Any thread. */
int kelvo_swap_counts (unsigned long* drawables, unsigned long* swaps, long long* firstNanoseconds, int capacity)
{
    int copied = 0;

    for (int i = 0; i < slotCount && copied < capacity; ++i)
    {
        const GLXDrawable drawable = __atomic_load_n (&slots[i].drawable, __ATOMIC_ACQUIRE);

        if (drawable == 0)
            break; /* slots are claimed in order */

        const unsigned long count = __atomic_load_n (&slots[i].swaps, __ATOMIC_ACQUIRE);

        if (count == 0)
            continue;

        drawables[copied] = drawable;
        swaps[copied] = count;
        firstNanoseconds[copied] = __atomic_load_n (&slots[i].firstNanoseconds, __ATOMIC_RELAXED);
        ++copied;
    }

    return copied;
}
