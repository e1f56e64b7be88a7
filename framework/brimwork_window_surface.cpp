// JUCE's X11 declarations (its display connection and lock) come with its GUI
// header when asked for first.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "brimwork_window_surface.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
    #include <GL/glx.h>
#endif

#include <cmath>

namespace
{
/** JUCE's viewport length for a logical length: the smallest integer
    container of it scaled (Rectangle<int> * scale). */
int viewportLength (int logical, double scale)
{
    return (juce::Rectangle<int> (logical, 1) * scale).getWidth();
}

/** JUCE's native window length for a logical length: the physical bounds
    rounded to the nearest pixel (Displays::logicalToPhysical, toNearestInt). */
int windowLength (int logical, double scale)
{
    return (juce::Rectangle<int> (logical, 1).toFloat() * scale).toNearestInt().getWidth();
}

/** The window length for the logical lengths with that viewport length; 0
    when there is none, or more than one with different window lengths. */
int expectedLength (int viewport, double scale)
{
    // Below a tenth, the logical lengths to try would be many; JUCE's
    // displays report scales from 1 to a few.
    if (viewport <= 0 || ! std::isfinite (scale) || scale < 0.1)
        return 0;

    // ceil (a s) == viewport puts a s within (viewport - 1, viewport]; a
    // logical length more on each side allows for the rounding of a / s.
    const auto first = static_cast<int> (std::floor ((viewport - 1) / scale));
    const auto last = static_cast<int> (std::ceil (viewport / scale)) + 1;
    int found = 0;

    for (int logical = std::max (1, first); logical <= last; ++logical)
    {
        if (viewportLength (logical, scale) != viewport)
            continue;

        const int length = windowLength (logical, scale);

        if (found != 0 && found != length)
            return 0;

        found = length;
    }

    return found;
}
} // namespace

juce::Rectangle<int> brimwork_window_surface::expectedFor (int width, int height, double scale) noexcept
{
    const int w = expectedLength (width, scale), h = expectedLength (height, scale);

    if (w == 0 || h == 0)
        return {};

    return { w, h };
}

std::optional<juce::Rectangle<int>> brimwork_window_surface::reported()
{
#if JUCE_LINUX || JUCE_BSD
    auto* display = glXGetCurrentDisplay();
    const auto drawable = glXGetCurrentDrawable();

    if (display == nullptr || drawable == 0)
        return std::nullopt;

    unsigned int width = 0, height = 0;
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        glXQueryDrawable (display, drawable, GLX_WIDTH, &width);
        glXQueryDrawable (display, drawable, GLX_HEIGHT, &height);
    }

    if (width == 0 || height == 0)
        return std::nullopt;

    return juce::Rectangle<int> (static_cast<int> (width), static_cast<int> (height));
#else
    // Windows has no call for the size the driver draws at: a window's
    // client area (GetClientRect) changes as soon as JUCE moves it, while
    // the drawable can follow later (under Wine, whose drawable is an X
    // window resized after it, kept faces were cut to the size before).
    // Every frame is shaded whole there, which a GPU does in far less time
    // than a read-back would stall it.
    return std::nullopt;
#endif
}

juce::Rectangle<int> brimwork_window_surface::within (int width, int height, double scale)
{
    const Viewport viewport { width, height, scale };

    if (settled.has_value() && settled->viewport == viewport)
        return settled->surface;

    settled.reset();
    ++asked;
    const auto size = reported();

    // The driver takes the window's size when a frame begins: a size first
    // reported now may have come after it took the size this frame is drawn
    // at. A size reported on two frames in a row for the same viewport is
    // the one the driver draws the second frame at (the window is resized,
    // through the same connection, only when the viewport changes).
    const bool sameAsLastFrame = size.has_value() && last.has_value() && last->viewport == viewport && last->size == *size;
    last = size.has_value() ? std::optional<Report> (Report { viewport, *size }) : std::nullopt;

    if (! sameAsLastFrame)
        return {};

    const auto surface = size->getIntersection ({ width, height });

    if (surface.getWidth() < width - 1 || surface.getHeight() < height - 1)
        return {};

    // Settled: the window has the size JUCE gives it for this viewport (it
    // changes only with the viewport or the scale), or it holds the whole
    // viewport, whatever it shrinks to next (no pixel of the viewport is
    // lost then). Otherwise, a pixel short of a size that is not JUCE's,
    // the window may still grow: ask again next frame.
    if (surface == juce::Rectangle<int> (width, height) || *size == expectedFor (width, height, scale))
        settled = Settled { viewport, surface };

    return surface;
}
