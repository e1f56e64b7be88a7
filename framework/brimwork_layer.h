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

    /** Copies the window's pixels in `surface` (a part of the viewport from
        its lower left corner, as brimwork_window_surface gives it) into the layer. */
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
