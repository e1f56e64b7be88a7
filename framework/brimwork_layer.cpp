#include "brimwork_layer.h"

using namespace juce::gl;

namespace
{
/** The colour attachment the window draws into. */
GLenum windowAttachment (GLuint windowFrameBuffer)
{
    return windowFrameBuffer == 0 ? static_cast<GLenum> (GL_BACK_LEFT) : static_cast<GLenum> (GL_COLOR_ATTACHMENT0);
}

GLint windowParameter (GLuint windowFrameBuffer, GLenum parameter)
{
    GLint value = 0;
    glGetFramebufferAttachmentParameteriv (GL_DRAW_FRAMEBUFFER, windowAttachment (windowFrameBuffer), parameter, &value);
    return value;
}

/** The texture format for the window's pixels. It is left to the driver,
    asked for with bytes in blue, green, red, alpha order: the order window
    systems keep their pixels in, so that a driver can copy memory rather
    than draw. The copies run with sRGB conversion off, so the bytes of an
    sRGB window are kept as they are. */
GLint windowColourFormat (GLuint windowFrameBuffer)
{
    return windowParameter (windowFrameBuffer, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE) > 0 ? static_cast<GLint> (GL_RGBA) : static_cast<GLint> (GL_RGB);
}

/** True when every channel of the layer's texture holds at least the
    window's bits: only then is a copy there and back exact. */
bool holdsWindowChannels (GLuint windowFrameBuffer)
{
    const GLenum window[] = { GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE, GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE };
    const GLenum layer[] = { GL_TEXTURE_RED_SIZE, GL_TEXTURE_GREEN_SIZE, GL_TEXTURE_BLUE_SIZE, GL_TEXTURE_ALPHA_SIZE };

    for (size_t i = 0; i < std::size (window); ++i)
    {
        GLint bits = 0;
        glGetTexLevelParameteriv (GL_TEXTURE_2D, 0, layer[i], &bits);

        if (bits < windowParameter (windowFrameBuffer, window[i]))
            return false;
    }

    return true;
}
} // namespace

void brimwork_layer::create()
{
    glGenFramebuffers (1, &frameBuffer);
    glGenTextures (1, &colourBuffer);
    capacityWidth = capacityHeight = 0;
    complete = false;
}

void brimwork_layer::release()
{
    if (frameBuffer != 0)
        glDeleteFramebuffers (1, &frameBuffer);

    if (colourBuffer != 0)
        glDeleteTextures (1, &colourBuffer);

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

    GLint boundTexture = 0;
    glGetIntegerv (GL_TEXTURE_BINDING_2D, &boundTexture);
    glBindTexture (GL_TEXTURE_2D, colourBuffer);
    glTexImage2D (GL_TEXTURE_2D, 0, windowColourFormat (windowFrameBuffer), capacityWidth, capacityHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    const bool exact = holdsWindowChannels (windowFrameBuffer);
    glBindTexture (GL_TEXTURE_2D, static_cast<GLuint> (boundTexture));

    glBindFramebuffer (GL_FRAMEBUFFER, frameBuffer);
    glFramebufferTexture2D (GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colourBuffer, 0);
    complete = exact && glCheckFramebufferStatus (GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer (GL_FRAMEBUFFER, windowFrameBuffer);

    return complete;
}

// The layer keeps the window's rows upside down: the window's top row
// first, as window systems keep them in memory, so that a driver copies
// rows of memory as they are instead of turning them over.

void brimwork_layer::store (juce::Rectangle<int> surface) const
{
    jassert (surface.getPosition().isOrigin());
    const int width = surface.getWidth(), height = surface.getHeight();
    copy (windowFrameBuffer, frameBuffer, { 0, 0, width, height }, { 0, height, width, 0 });
}

void brimwork_layer::restore (juce::Rectangle<int> surface) const
{
    jassert (surface.getPosition().isOrigin());
    const int width = surface.getWidth(), height = surface.getHeight();
    copy (frameBuffer, windowFrameBuffer, { 0, height, width, 0 }, { 0, 0, width, height });
}

void brimwork_layer::copy (GLuint from, GLuint to, Corners source, Corners destination) const
{
    glDisable (GL_SCISSOR_TEST); // which would cut the copy too
    // Which would convert between sRGB and linear values on the way.
    const bool convertsSrgb = glIsEnabled (GL_FRAMEBUFFER_SRGB) == GL_TRUE;
    glDisable (GL_FRAMEBUFFER_SRGB);
    glBindFramebuffer (GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer (GL_DRAW_FRAMEBUFFER, to);
    glBlitFramebuffer (source[0], source[1], source[2], source[3], destination[0], destination[1], destination[2], destination[3], GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer (GL_FRAMEBUFFER, windowFrameBuffer);

    if (convertsSrgb)
        glEnable (GL_FRAMEBUFFER_SRGB);
}
