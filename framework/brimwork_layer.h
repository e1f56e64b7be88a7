#pragma once

#include <juce_opengl/juce_opengl.h>

#include <array>

/** A copy of the window's pixels kept between frames: what changes rarely is
    drawn into the window once and stored, and restored at the start of the
    frames after instead of drawn again. The pixels are drawn where the frame
    is (into the window itself), so the driver rasterises them exactly as it
    would every frame; storing and restoring are 1:1 copies into a texture
    of the window's own format and memory layout.

    Render thread, with the window's context active: created through
    brimwork_gui::addLayer at context creation and released with the context.
*/
class brimwork_layer
{
public:
    brimwork_layer() = default;

    /** Names the GL objects; storage comes with the first prepare(). */
    void create();
    /** Frees the GL objects. */
    void release();

    /** Makes room for a width x height surface, keeping what was stored when
        the room is already there (the buffer only grows). False when the
        driver cannot give a complete framebuffer holding the window's
        pixels unchanged: draw every frame then. */
    bool prepare (int width, int height);

    /** The part of a width x height viewport that the window's surface
        covers, from its lower left corner: all of it, or up to a pixel less
        across and up (JUCE rounds the viewport up and the surface to the
        nearest pixel, so at a fractional rendering scale the surface can
        stay a pixel short). Empty when the surface is shorter still: JUCE
        resizes the native window from the message thread, a little after the
        viewport has the new size, and a frame drawn in between is cut to the
        old size and must not be kept. */
    juce::Rectangle<int> windowSurfaceWithin (int width, int height) const;

    /** True when the bound read framebuffer's surface holds width x height
        pixels: its top-right pixel reads the same whatever the destination
        held before (a pixel outside the surface is not read). */
    static bool surfaceHolds (int width, int height);

    /** Copies the window's pixels in `surface` (a part of the viewport from
        its lower left corner, as windowSurfaceWithin gives it) into the layer. */
    void store (juce::Rectangle<int> surface) const;
    /** Copies them back onto the window. */
    void restore (juce::Rectangle<int> surface) const;

private:
    /** x0, y0, x1, y1 as glBlitFramebuffer takes them. */
    using Corners = std::array<GLint, 4>;
    void copy (GLuint from, GLuint to, Corners source, Corners destination) const;

    GLuint frameBuffer = 0, colourBuffer = 0;
    int capacityWidth = 0, capacityHeight = 0;
    bool complete = false;
    /** The framebuffer the window draws into, as bound when storage was made. */
    GLuint windowFrameBuffer = 0;

    JUCE_DECLARE_NON_COPYABLE (brimwork_layer)
};
