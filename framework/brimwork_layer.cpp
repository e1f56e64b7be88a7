#include "brimwork_layer.h"

using namespace juce::gl;

namespace
{
/** The colour buffer format that holds the window's pixels unchanged: with
    the same encoding, a copy converts nothing whatever the sRGB state. */
GLenum windowColourFormat (GLuint windowFrameBuffer)
{
    GLint encoding = static_cast<GLint> (GL_LINEAR);
    const GLenum attachment = windowFrameBuffer == 0 ? static_cast<GLenum> (GL_BACK_LEFT) : static_cast<GLenum> (GL_COLOR_ATTACHMENT0);
    glGetFramebufferAttachmentParameteriv (GL_DRAW_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_COLOR_ENCODING, &encoding);
    return encoding == static_cast<GLint> (GL_SRGB) ? static_cast<GLenum> (GL_SRGB8_ALPHA8) : static_cast<GLenum> (GL_RGBA8);
}
} // namespace

void brimwork_layer::create()
{
    glGenFramebuffers (1, &frameBuffer);
    glGenRenderbuffers (1, &colourBuffer);
    capacityWidth = capacityHeight = 0;
    complete = false;
}

void brimwork_layer::release()
{
    if (frameBuffer != 0)
        glDeleteFramebuffers (1, &frameBuffer);

    if (colourBuffer != 0)
        glDeleteRenderbuffers (1, &colourBuffer);

    frameBuffer = colourBuffer = 0;
    capacityWidth = capacityHeight = 0;
    complete = false;
}

bool brimwork_layer::prepare (int width, int height)
{
    if (frameBuffer == 0 || colourBuffer == 0 || width <= 0 || height <= 0)
        return false;

    if (width <= capacityWidth && height <= capacityHeight)
        return complete;

    GLint current = 0;
    glGetIntegerv (GL_DRAW_FRAMEBUFFER_BINDING, &current);
    windowFrameBuffer = static_cast<GLuint> (current);

    capacityWidth = std::max (width, capacityWidth);
    capacityHeight = std::max (height, capacityHeight);

    glBindRenderbuffer (GL_RENDERBUFFER, colourBuffer);
    glRenderbufferStorage (GL_RENDERBUFFER, windowColourFormat (windowFrameBuffer), capacityWidth, capacityHeight);
    glBindRenderbuffer (GL_RENDERBUFFER, 0);

    glBindFramebuffer (GL_FRAMEBUFFER, frameBuffer);
    glFramebufferRenderbuffer (GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colourBuffer);
    complete = glCheckFramebufferStatus (GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer (GL_FRAMEBUFFER, windowFrameBuffer);

    return complete;
}

void brimwork_layer::store (int width, int height) const
{
    copy (windowFrameBuffer, frameBuffer, width, height);
}

void brimwork_layer::restore (int width, int height) const
{
    copy (frameBuffer, windowFrameBuffer, width, height);
}

void brimwork_layer::copy (GLuint from, GLuint to, int width, int height) const
{
    glDisable (GL_SCISSOR_TEST); // which would cut the copy too
    glBindFramebuffer (GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer (GL_DRAW_FRAMEBUFFER, to);
    glBlitFramebuffer (0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer (GL_FRAMEBUFFER, windowFrameBuffer);
}
