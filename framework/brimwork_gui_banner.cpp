// End of every frame of brimwork_gui: the scrolling banner strip along the
// bottom edge and the processor's log text above it; and the same painted
// with JUCE's graphics by a window without OpenGL.

#include "brimwork_caption_data.h"
#include "brimwork_gui.h"
#include "brimwork_quad_attribute.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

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

//==============================================================================
// The same, painted with JUCE's graphics by a window without OpenGL.

namespace
{
/** The caption's shown channel (red) over one period, contrast stretched by
    dpi about mid-grey as the banner program does. */
juce::Image captionStrip (float dpi)
{
    const auto caption = juce::ImageCache::getFromMemory (brimwork::captionPng, brimwork::captionPngSize);

    if (! caption.isValid())
        return {};

    const int w = std::min (caption.getWidth(), static_cast<int> (brimwork_gui::captionPeriod));
    const int h = std::min (caption.getHeight(), static_cast<int> (brimwork_gui::bannerPixels));
    juce::Image strip (juce::Image::RGB, w, h, false, juce::SoftwareImageType());

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const float red = caption.getPixelAt (x, y).getFloatRed();
            const auto grey = static_cast<juce::uint8> (std::lround (juce::jlimit (0.0f, 1.0f, (red - 0.5f) * dpi + 0.5f) * 255.0f));
            strip.setPixelAt (x, y, juce::Colour (grey, grey, grey));
        }

    return strip;
}

} // namespace

float brimwork_gui::bannerStripHeight() const noexcept
{
    return std::floor (bannerPixels / defaultScale * windowScale);
}

void brimwork_gui::paintBanner (juce::Graphics& g)
{
    paintScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // A frame has been drawn, at this density (as beginFrame() notes it).
    renderScale = paintScale;
    const auto w = static_cast<float> (owner->getWidth()), h = static_cast<float> (owner->getHeight());

    if (showBanner && w > 0.0f && h > 0.0f)
    {
        const float dpi = std::max (paintScale, 1.0f);

        if (! softwareCaption.isValid() || dpi != softwareCaptionDpi)
        {
            softwareCaption = captionStrip (dpi);
            softwareCaptionDpi = dpi;
        }

        const float strip = bannerStripHeight(), period = captionPeriod / defaultScale * windowScale;

        if (softwareCaption.isValid() && period > 0.0f)
        {
            const juce::Graphics::ScopedSaveState saved (g);
            g.reduceClipRegion (juce::Rectangle<float> (0.0f, h - strip, w, strip).getSmallestIntegerContainer());
            g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);

            for (float x = -std::fmod (bannerPosition.load(), 1.0f) * period; x < w; x += period)
                g.drawImage (softwareCaption, juce::Rectangle<float> (x, h - strip, period, strip));
        }

        paintedCaptionOffset = captionOffset();
    }

    if (! softwareGlyphs.isValid())
        softwareGlyphs = text.glyphCoverage();

    juce::String log;
    {
        const std::lock_guard<std::mutex> lock (dsp->logMutex);
        log = dsp->logText;
    }
    paintedLog = log;

    if (log.isEmpty() || ! softwareGlyphs.isValid())
        return;

    // As the text renderer lays it out for its target: cells of its size,
    // the block's lower left corner at 1 % of the width and 99 % of the
    // height above the strip, a line wrapped after the glyph that leaves no
    // room for one more (a text ending in a wrap or a line feed has one more,
    // empty, line); each cell dark with the glyph light in it.
    const auto targetW = static_cast<float> (std::max (1, text.targetWidth.load()));
    const auto targetH = static_cast<float> (std::max (1, text.targetHeight.load()));
    const float glyphWidth = static_cast<float> (text.cellWidth) / targetW;
    const float cellW = w * glyphWidth, cellH = h * static_cast<float> (text.cellHeight) / targetH;
    const float lineH = h * static_cast<float> (text.lineHeight) / targetH;
    std::vector<juce::String> lines (1);

    for (auto c : log)
    {
        if (c == '\n')
        {
            lines.emplace_back();
            continue;
        }

        lines.back() += c;

        if (static_cast<float> (lines.back().length() + 1) * glyphWidth > 1.0f)
            lines.emplace_back();
    }

    const float bottom = (1.0f - text.bannerFraction.load()) * 0.99f * h;
    const float left = w * 0.01f;
    float top = bottom - static_cast<float> (lines.size()) * lineH;

    // Texels stay flat at any density (the text program snaps them), so
    // the glyphs are scaled without filtering.
    const juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);

    for (const auto& line : lines)
    {
        // One dark band under the line's cells (cell by cell, anti-aliased
        // edges would show between them).
        g.setColour (juce::Colours::black);
        g.fillRect (juce::Rectangle<float> (left, top, cellW * static_cast<float> (line.getNumBytesAsUTF8()), cellH));
        g.setColour (juce::Colours::white);
        brimwork_text::paintGlyphs (g, softwareGlyphs, line, left, top, cellW, cellH);
        top += lineH;
    }
}

int brimwork_gui::captionOffset() const noexcept
{
    const float period = captionPeriod / defaultScale * windowScale;
    return static_cast<int> (std::lround (std::fmod (bannerPosition.load(), 1.0f) * period * std::max (paintScale, 1.0f)));
}

void brimwork_gui::repaintChangedBanner()
{
    bool logChanged = false;
    {
        const std::lock_guard<std::mutex> lock (dsp->logMutex);
        logChanged = dsp->logText != paintedLog;
    }

    if (logChanged)
    {
        owner->repaint();
        return;
    }

    if (showBanner && captionOffset() != paintedCaptionOffset)
    {
        const auto strip = static_cast<int> (std::ceil (bannerStripHeight()));
        owner->repaint (0, owner->getHeight() - strip, owner->getWidth(), strip);
    }
}
