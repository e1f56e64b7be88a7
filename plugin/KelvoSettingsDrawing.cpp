// The settings window's OpenGL side: its programs and pictures, and one frame:
// the scrolling tile, the pills, the row labels, the "Save as default" pill,
// the logo with its shine, then the log text.

#include "KelvoAudioProcessorSettings.h"
#include "KelvoSettingsLabel.h"
#include "KelvoSettingsShaders.h"
#include "brimwork_quad_attribute.h"

#include <BinaryData.h>

#include <cmath>

using namespace juce::gl;

namespace
{
// Pills are 4 pixels taller than a text line, 2 pixels in from the window's
// sides and from their row's top and bottom; rows are 8 pixels taller than a
// line (24 in all).
constexpr float pillExtra = 4.0f, pillInset = 2.0f, rowExtra = 8.0f;
// The outline is one pixel of the pill's height.
constexpr float outlinePixels = 1.0f;
// Labels start 4 pixels from the window's left edge.
constexpr float labelInset = 4.0f;
// The logo picture in pixels (credits_png), drawn 2 pixels above the bottom edge.
constexpr double logoWidth = 148.0;
constexpr float logoHeight = 46.0f, logoLift = 2.0f;

} // namespace

void KelvoAudioProcessorSettings::newOpenGLContextCreated()
{
    addTextRenderer (listText);
    backgroundShader = createShader (KelvoSettingsShaders::backgroundVertex, KelvoSettingsShaders::backgroundFragment);
    pillShader = createShader (KelvoSettingsShaders::pillVertex, KelvoSettingsShaders::pillFragment);
    creditsShader = createShader (KelvoSettingsShaders::creditsVertex, KelvoSettingsShaders::creditsFragment);
    loadTexture (tileTexture, BinaryData::tile_png, BinaryData::tile_pngSize, GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT);
    loadTexture (creditsTexture, BinaryData::credits_png, BinaryData::credits_pngSize, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
    contextCreated();
}

void KelvoAudioProcessorSettings::openGLContextClosing()
{
    contextClosing();
}

void KelvoAudioProcessorSettings::renderOpenGL()
{
    beginFrame();
    glEnable (GL_BLEND);
    glDisable (GL_DEPTH_TEST);
    glDisable (GL_LINE_SMOOTH);
    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    juce::OpenGLHelpers::clear (juce::Colours::black);
    bindQuad();

    const int frameWidth = getOwnerWidth(), frameHeight = getOwnerHeight();
    const auto w = static_cast<float> (frameWidth), h = static_cast<float> (frameHeight);

    if (frameWidth > 0 && frameHeight > 0)
    {
        drawBackground (w, h);
        drawPills (w, h);
        drawLabels (w, h);
        drawLogo (w, h);
    }

    endFrame();
}

void KelvoAudioProcessorSettings::drawBackground (float w, float h)
{
    if (backgroundShader == nullptr || tileTexture.getTextureID() == 0)
        return;

    backgroundShader->use();
    const auto program = backgroundShader->getProgramID();
    glActiveTexture (GL_TEXTURE0);
    tileTexture.bind();
    glUniform1i (glGetUniformLocation (program, "tex"), 0);
    // One texel per window pixel, anchored at the bottom-left corner.
    glUniform2f (glGetUniformLocation (program, "scale"), w / static_cast<float> (tileTexture.getWidth()), h / static_cast<float> (tileTexture.getHeight()));
    glUniform1f (glGetUniformLocation (program, "time"), scrollTime.load());
    brimwork::QuadAttribute (program, "coords").draw();
}

void KelvoAudioProcessorSettings::drawPills (float w, float h)
{
    if (pillShader == nullptr)
        return;

    pillShader->use();
    const auto program = pillShader->getProgramID();
    const auto lh = static_cast<float> (listText.lineHeight);
    const float pillHeight = lh + pillExtra, pitch = lh + rowExtra;

    glUniform1f (glGetUniformLocation (program, "border"), 1.0f - 2.0f * outlinePixels / pillHeight);
    glUniform1f (glGetUniformLocation (program, "dpi"), pillHeight * getRenderScale() * 0.5f); // half-height in device pixels
    glUniform1f (glGetUniformLocation (program, "ratio"), w / pillHeight);
    glUniform2f (glGetUniformLocation (program, "knobscale"), (w - 2.0f * pillInset) / w, pillHeight / h);

    const auto knobpos = glGetUniformLocation (program, "knobpos");
    const auto fill = glGetUniformLocation (program, "fill");
    const brimwork::QuadAttribute coords (program, "coords");

    // The row under the last parameter is the "Save as default" button, solid
    // only while it is held down under the pointer.
    const bool held = pressedIndex.load() == saveItem && hoverIndex.load() == saveItem;

    for (int i = 0; i <= numParameterMirrors; ++i)
    {
        const float value = i < numParameterMirrors ? parameterMirrors[i].normalised() : (held ? 1.0f : 0.0f);

        glUniform2f (knobpos, pillInset / w, 1.0f - (static_cast<float> (i + 1) * pitch - pillInset) / h);
        glUniform1f (fill, value);
        coords.draw();
    }
}

void KelvoAudioProcessorSettings::drawLabels (float w, float h)
{
    if (listText.shader == nullptr)
        return;

    listText.targetWidth = static_cast<int> (w);
    listText.targetHeight = static_cast<int> (h);
    listText.shader->use();

    const auto program = listText.shader->getProgramID();
    glUniform1f (glGetUniformLocation (program, "padding"), pillInset / w);
    const auto fill = glGetUniformLocation (program, "fill");
    const auto hover = glGetUniformLocation (program, "hover");

    const int hovered = hoverIndex, pressed = pressedIndex;
    const float pitch = static_cast<float> (listText.lineHeight) + rowExtra;
    const float x = labelInset / w;
    const float glyphWidth = static_cast<float> (listText.cellWidth) / static_cast<float> (listText.targetWidth.load());

    for (int i = 0; i < numParameterMirrors; ++i)
    {
        const auto& mirror = parameterMirrors[i];
        const float y = pitch * (static_cast<float> (i) + 0.5f) / h;

        // Uniforms stay with the program across the renderer's own use().
        glUniform1f (fill, mirror.normalised());
        glUniform1f (hover, hovered == i ? 1.0f : 0.0f);

        // " Name: " then the value text, in the columns that follow it.
        const auto& prefix = labelPrefixes[static_cast<size_t> (i)];
        listText.draw (1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, prefix, x, y, 0.0f, 0.5f);
        const float valueX = x + static_cast<float> (prefix.getNumBytesAsUTF8()) * glyphWidth;

        if (mirror.isOnOff)
        {
            listText.draw (1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, mirror.value.load() > 0.5f ? onText : offText, valueX, y, 0.0f, 0.5f);
            continue;
        }

        // A ready-made text (the nominal level's "-18dB"), else the number.
        const auto ready = mirror.getText();

        if (ready.isNotEmpty())
        {
            listText.draw (1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, ready, valueX, y, 0.0f, 0.5f);
            continue;
        }

        std::array<char, KelvoSettingsLabel::maxValueChars> number;
        const int length = KelvoSettingsLabel::formatValue (mirror.value.load(), number.data(), static_cast<int> (number.size()));
        drawAscii (number.data(), number.data() + length, valueX, y);
    }

    const bool held = pressed == saveItem && hovered == saveItem;
    glUniform1f (fill, held ? 1.0f : 0.0f);
    glUniform1f (hover, hovered == saveItem ? 1.0f : 0.0f);
    listText.draw (1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, saveText, 0.5f, pitch * (static_cast<float> (numParameterMirrors) + 0.5f) / h, 0.5f, 0.5f);
}

void KelvoAudioProcessorSettings::drawAscii (const char* begin, const char* end, float x, float y)
{
    const float glyphWidth = static_cast<float> (listText.cellWidth) / static_cast<float> (listText.targetWidth.load());
    int column = 0;

    for (auto* p = begin; p < end; ++p, ++column)
    {
        const auto c = static_cast<unsigned char> (*p);

        if (c < asciiGlyphs.size())
            listText.draw (1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, asciiGlyphs[c], x + static_cast<float> (column) * glyphWidth, y, 0.0f, 0.5f);
    }
}

void KelvoAudioProcessorSettings::drawLogo (float w, float h)
{
    if (creditsShader == nullptr || creditsTexture.getTextureID() == 0)
        return;

    creditsShader->use();
    const auto program = creditsShader->getProgramID();
    glActiveTexture (GL_TEXTURE0);
    creditsTexture.bind();
    glUniform1i (glGetUniformLocation (program, "creditstex"), 0);
    glUniform1f (glGetUniformLocation (program, "shineprog"), shineProgress.load());

    // Centred, shifted to whole pixels for odd widths, in clip coordinates.
    const auto wd = static_cast<double> (w);
    glUniform4f (glGetUniformLocation (program, "pos"),
                 static_cast<float> ((std::fmod (wd, 2.0) - logoWidth) / wd),
                 2.0f * logoLift / h - 1.0f,
                 static_cast<float> (2.0 * logoWidth / wd),
                 2.0f * logoHeight / h);
    brimwork::QuadAttribute (program, "coords").draw();
}
