#pragma once

#include <juce_opengl/juce_opengl.h>

namespace brimwork
{
/** Uploads `image` into `texture` with the texels juce::OpenGLTexture::loadImage
    would give it (bottom row first, ARGB), converting and uploading a strip of
    rows at a time instead of making a flipped copy of the whole picture:
    a large picture then costs no second picture-sized buffer. False, and the
    texture untouched, for a picture of no known pixel format.

    Render thread, with the window's context active.
*/
bool uploadFlipped (juce::OpenGLTexture& texture, const juce::Image& image);

/** The same texels in a new texture of the picture's size that no
    juce::OpenGLTexture owns (one that outlives the context that made it, in
    a share group: brimwork_context_share), bound on return. 0 for a picture
    that is invalid or of no known pixel format. Render thread, with the
    window's context active. */
GLuint makeFlipped (const juce::Image& image);
} // namespace brimwork
