#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

/** Which part of the viewport a window's drawing surface covers, known from
    the window system's report of the surface's size and JUCE's rule for the
    size of the native window, never from reading pixels.

    JUCE 7.0.5 sizes both from the same logical size A at the rendering scale
    s: the viewport to the smallest integer container of A s
    (OpenGLContext::CachedImage::updateViewportSize), the native window to
    A s rounded to the nearest pixel (Displays::logicalToPhysical on Linux).
    At a fractional scale the
    surface can so be a pixel short of the viewport. JUCE resizes the window
    from the message thread just after the viewport has the new size, so a
    frame can also be drawn at the new viewport on the old surface.

    The window system is asked (a round trip to it, which no drawing waits
    for) only until it has reported, on two frames in a row, the size JUCE's
    rule gives for the viewport and scale or one holding the whole viewport;
    then not again until either changes. On Linux GLX reports the
    drawable's size; elsewhere nothing tells the size the driver draws at,
    and every frame is shaded whole.

    Render thread, with the window's context current.
*/
class brimwork_window_surface
{
public:
    /** The part of a width x height viewport drawn at `scale` device pixels
        per logical pixel that the surface covers, from its lower left
        corner: all of it, or up to a pixel less across and up. Empty while
        the surface is shorter still (a window still being resized), on the
        first frame of a viewport or a surface size (the driver may still
        draw at the size before), or when its size cannot be asked for:
        frames are then drawn whole and not kept. */
    juce::Rectangle<int> within (int width, int height, double scale);

    /** Forgets the surface known: for a new context, which may draw on a new
        native window. */
    void reset() noexcept
    {
        settled.reset();
        last.reset();
    }

    /** How many times within() asked the window system. */
    int timesAsked() const noexcept { return asked; }

    /** The size JUCE gives the native window for a width x height viewport at
        `scale`; empty when more than one logical size has that viewport
        (scales below 1), so that no one size can be expected. */
    static juce::Rectangle<int> expectedFor (int width, int height, double scale) noexcept;

    /** The size of the current context's drawable as the window system
        reports it; nothing when there is no current drawable or no way to ask
        on this platform. */
    static std::optional<juce::Rectangle<int>> reported();

private:
    struct Viewport
    {
        int width = 0, height = 0;
        double scale = 0.0;
        bool operator== (const Viewport& other) const noexcept { return width == other.width && height == other.height && scale == other.scale; }
    };
    struct Settled
    {
        Viewport viewport;
        juce::Rectangle<int> surface;
    };
    /** What the window system reported on the last frame that asked. */
    struct Report
    {
        Viewport viewport;
        juce::Rectangle<int> size;
    };
    std::optional<Settled> settled;
    std::optional<Report> last;
    int asked = 0;
};
