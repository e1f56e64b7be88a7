#pragma once

#include <juce_opengl/juce_opengl.h>

namespace brimwork
{
/** A program's two-float vertex attribute pointed at the bound unit quad
    (brimwork_gui::bindQuad) for as long as the object lives; disabled again
    when it goes. A program without the attribute leaves nothing to draw.

    Render thread, with the program in use and the quad's buffer bound.
*/
class QuadAttribute
{
public:
    QuadAttribute (GLuint program, const char* name)
        : location (juce::gl::glGetAttribLocation (program, name))
    {
        using namespace juce::gl;

        if (location < 0)
            return;

        glEnableVertexAttribArray (static_cast<GLuint> (location));
        glVertexAttribPointer (static_cast<GLuint> (location), 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    }

    ~QuadAttribute()
    {
        if (location >= 0)
            juce::gl::glDisableVertexAttribArray (static_cast<GLuint> (location));
    }

    /** Whether the program has the attribute. */
    bool isValid() const noexcept { return location >= 0; }

    /** Draws the quad (one strip of four vertices), if the program has the attribute. */
    void draw() const
    {
        if (location >= 0)
            juce::gl::glDrawArrays (juce::gl::GL_TRIANGLE_STRIP, 0, 4);
    }

private:
    const GLint location;

    JUCE_DECLARE_NON_COPYABLE (QuadAttribute)
};
} // namespace brimwork
