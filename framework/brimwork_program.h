#pragma once

#include <juce_opengl/juce_opengl.h>

/** A linked GLSL program as one window's context draws with it: either the
    context's own, deleted by release(), or one kept for every window of the
    process (brimwork_context_share), which release() only forgets: it goes
    with the share group.

    A kept program's uniforms are shared by every window that draws with it,
    so a window sets each uniform it reads after use(), every frame (as every
    window of the framework does).

    Made, used and released on the render thread of the window's context (or
    where JUCE closes it), with that context current.
*/
class brimwork_program
{
public:
    /** Compiles and links the two stages in the current context. A stage that
        does not compile is reported to the user (reportShaderError) and
        leaves the program unlinked. */
    brimwork_program (const juce::String& vertexSource, const juce::String& fragmentSource);
    /** Draws with a program kept for the process. */
    explicit brimwork_program (GLuint keptProgram) noexcept;

    /** Whether both stages compiled and the program linked. */
    bool isLinked() const noexcept { return linked; }

    void use() const noexcept;
    GLuint getProgramID() const noexcept { return id; }

    /** Deletes an own program, forgets a kept one. Before the context goes
        (the window's registry does it when the context closes): afterwards
        only the name is left, and destroying this object deletes nothing. */
    void release() noexcept;

private:
    GLuint id = 0;
    bool linked = false;
    bool kept = false;

    JUCE_DECLARE_NON_COPYABLE (brimwork_program)
};
