// The meter window's OpenGL side: the meter program, the atlas, and one or
// two meter quads per frame.

#include "KelvoAudioProcessorEditor.h"
#include "KelvoMeterShaders.h"
#include "brimwork_quad_attribute.h"

#include <BinaryData.h>

#include <cmath>

using namespace juce::gl;

namespace
{
// One face cell of the atlas in pixels.
constexpr float cellWidth = 800.0f, cellHeight = 475.0f;
// Needle swing in radians over the scale: single meter, the left meter of a
// pair (1.47 - 0.025), and the right meter of a pair.
constexpr float singleSwing = 1.47f, leftSwingReduction = 0.025f, pairSwing = 1.445f;
// Below this transition value only one meter is drawn.
constexpr double secondMeterFrom = 0.001;
} // namespace

void KelvoAudioProcessorEditor::newOpenGLContextCreated()
{
    meterShader = createShader (KelvoMeterShaders::vertex, KelvoMeterShaders::fragment);
    loadTexture (meterTexture, BinaryData::map_png, BinaryData::map_pngSize, GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
    contextCreated();
}

void KelvoAudioProcessorEditor::openGLContextClosing()
{
    contextClosing();
}

void KelvoAudioProcessorEditor::renderOpenGL()
{
    beginFrame();
    glDisable (GL_BLEND);
    glDisable (GL_DEPTH_TEST);
    bindQuad();

    if (meterShader != nullptr && meterTexture.getTextureID() != 0)
        drawMeters();

    endFrame();
}

void KelvoAudioProcessorEditor::drawMeters()
{
    meterShader->use();
    glActiveTexture (GL_TEXTURE0);
    meterTexture.bind();

    const auto program = meterShader->getProgramID();
    const auto uniform = [program] (const char* name)
    { return glGetUniformLocation (program, name); };

    const float morph = ballistics.morph;
    glUniform1i (uniform ("kelvotex"), 0);
    glUniform1f (uniform ("banner"), bannerFraction.load());
    glUniform1f (uniform ("rotation"), (singleSwing - leftSwingReduction * morph) * (ballistics.needle[0].load() - 0.5f));
    glUniform1f (uniform ("peak"), ballistics.lamp[0].load());
    glUniform1f (uniform ("right"), 0.0f);
    glUniform1f (uniform ("stereo"), morph);
    glUniform1f (uniform ("stereoinv"), 2.0f - 1.0f / (0.5f * morph + 0.5f));
    glUniform2f (uniform ("size"), cellWidth / static_cast<float> (meterTexture.getWidth()), cellHeight / static_cast<float> (meterTexture.getHeight()));

    const brimwork::QuadAttribute aPos (program, "aPos");

    if (! aPos.isValid())
        return;

    const bool twoMeters = static_cast<double> (morph) > secondMeterFrom;

    if (twoMeters)
    {
        // The second meter's quad covers everything right of where the first
        // meter ends (device x 1 - stereoinv) and is drawn over it: leave those
        // pixels to it rather than shading them twice. Pixels whose centres lie
        // left of the edge are the first quad's alone, so the picture is the same.
        const auto scale = static_cast<float> (context.getRenderingScale());
        const auto deviceWidth = static_cast<float> (ownerWidth.load()) * scale;
        const auto deviceHeight = static_cast<float> (ownerHeight.load()) * scale;
        const float stereoinv = 2.0f - 1.0f / (0.5f * morph + 0.5f);
        const float edge = (2.0f - stereoinv) * 0.5f * deviceWidth;
        glEnable (GL_SCISSOR_TEST);
        glScissor (0, 0, static_cast<GLsizei> (std::ceil (edge)), static_cast<GLsizei> (std::ceil (deviceHeight)));
    }

    aPos.draw();

    if (twoMeters)
    {
        glDisable (GL_SCISSOR_TEST);
        glUniform1f (uniform ("rotation"), (ballistics.needle[1].load() - 0.5f) * pairSwing);
        glUniform1f (uniform ("peak"), ballistics.lamp[1].load());
        glUniform1f (uniform ("right"), 1.0f);
        aPos.draw();
    }
}
