// End of every frame of brimwork_gui: the scrolling banner strip along the
// bottom edge and the processor's log text above it.

#include "brimwork_gui.h"
#include "brimwork_quad_attribute.h"

#include <cmath>
#include <mutex>

using namespace juce::gl;

void brimwork_gui::drawBanner()
{
    const auto w = static_cast<float> (ownerWidth.load());
    const auto h = static_cast<float> (ownerHeight.load());

    if (bannerShader == nullptr || bannerTexture.getTextureID() == 0 || w <= 0.0f || h <= 0.0f)
        return;

    bannerShader->use();
    const auto program = bannerShader->getProgramID();
    const brimwork::QuadAttribute aPos (program, "aPos");

    if (! aPos.isValid())
        return;

    glActiveTexture (GL_TEXTURE0);
    bannerTexture.bind();
    glUniform1i (glGetUniformLocation (program, "tex"), 0);
    glUniform1f (glGetUniformLocation (program, "dpi"), std::max (renderScale.load(), 1.0f));
    glUniform2f (glGetUniformLocation (program, "texscale"),
                 captionPeriod / static_cast<float> (bannerTexture.getWidth()),
                 bannerPixels / static_cast<float> (bannerTexture.getHeight()));
    glUniform2f (glGetUniformLocation (program, "size"),
                 w / (captionPeriod / defaultScale * windowScale),
                 std::floor (bannerPixels / defaultScale * windowScale) / h);
    glUniform1f (glGetUniformLocation (program, "free"), 1.0f); // the red channel's caption
    glUniform1f (glGetUniformLocation (program, "pos"), bannerPosition.load());
    aPos.draw();
}

void brimwork_gui::endFrame()
{
    if (showBanner)
        drawBanner();

    // Held until the draw returns: the processor replaces the text under it.
    const std::lock_guard<std::mutex> lock (dsp->logMutex);
    const auto log = dsp->logText;
    text.draw (1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.5f, log, 0.01f, 0.99f, 0.0f, 1.0f);

    // Every frame binds its programs anew. A program kept for the process
    // holds the uniforms the last window set, and Mesa skips storing a
    // uniform whose value is unchanged and marks a change only in the context
    // that stored it: a context whose program stayed bound since its last
    // frame, setting the values another window left, could draw with what it
    // uploaded then.
    glUseProgram (0);
}
