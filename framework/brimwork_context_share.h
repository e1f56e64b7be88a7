#pragma once

#include <juce_opengl/juce_opengl.h>

#include <memory>

/** The OpenGL objects the windows of one process share.

    A plug-in's editors all live in the host's process: thirty meters on
    thirty tracks would each upload the same large picture into a context of
    their own. On Linux every window's context is made sharing its objects
    with one GLX context of the process's own (the share root), which is made
    with the first window, never made current, and destroyed with the last
    window; a texture or a program made in one window's context is used by
    every other, and made once for as long as any window lives (hidden windows too, so
    that a host showing one again finds it). The objects go when the root and
    the last context sharing with it are gone: GL frees a share group's
    objects with its last context.

    Elsewhere, or where the root cannot be made, nothing is shared: each
    window's context makes and releases its own objects.

    One per window, held from the window's construction to its destruction
    (after its context is detached): it keeps the root alive.
*/
class brimwork_context_share
{
public:
    /** A texture as a window draws with it. */
    struct Texture
    {
        GLuint id = 0;
        int width = 0, height = 0;

        bool isValid() const noexcept { return id != 0; }
    };

    /** Joins the process's share group, making its root if there is none.
        Message thread. */
    brimwork_context_share();
    /** Leaves the group; the last window to leave destroys the root. Message
        thread, after the window's context is detached. */
    ~brimwork_context_share();

    /** The native context the window's context is to share with
        (juce::OpenGLContext::setNativeSharedContext), or null when nothing is
        shared. Any thread. */
    void* nativeContext() const noexcept;

    /** The texture kept for `key` (any address that names the picture: its
        embedded bytes), or an invalid one. Any thread; a lock taken once. */
    Texture find (const void* key) const;

    /** Keeps a texture made in a context of this group for every window of
        the process, unless one is kept for `key` already (made meanwhile by
        another window): the texture to draw with is returned, and a texture
        not kept is deleted. Render thread, with the window's context current. */
    Texture keep (const void* key, Texture made);

    /** The linked program kept for these two stages' sources, or 0. Any
        thread; a lock taken once. */
    GLuint findProgram (const juce::String& vertexSource, const juce::String& fragmentSource) const;
    /** Keeps a linked program made in a context of this group for every
        window of the process, unless one is kept for the same sources
        already: the program to draw with is returned, and one not kept is
        deleted. Render thread, with the window's context current. */
    GLuint keepProgram (const juce::String& vertexSource, const juce::String& fragmentSource, GLuint made);

    struct Root;

private:
    std::shared_ptr<Root> root;

    JUCE_DECLARE_NON_COPYABLE (brimwork_context_share)
};
