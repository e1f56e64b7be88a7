// The settings window on a display without OpenGL 3.2: the frame the
// settings programs draw (KelvoSettingsDrawing.cpp), painted with JUCE's
// graphics: the scrolling tile, the pills, the row labels, the "Save as
// default" pill and the logo with its shine, then the log text. A tick
// repaints the window only when something it shows has changed.

#include "KelvoAudioProcessorSettings.h"
#include "KelvoSettingsLabel.h"

#include <BinaryData.h>

#include <cmath>

namespace
{
// As the settings programs draw them (KelvoSettingsDrawing.cpp): pills 4
// pixels taller than a text line, 2 pixels in from the window's sides and
// their row's edges, rows 8 pixels taller than a line, a one-pixel outline,
// labels 4 pixels from the left edge, the 148 x 46 logo 2 pixels above the
// bottom edge.
constexpr float pillExtra = 4.0f, pillInset = 2.0f, rowExtra = 8.0f, outlinePixels = 1.0f, labelInset = 4.0f;
constexpr int logoWidth = 148, logoHeight = 46, logoLift = 2;
// The label ink over the filled part of a pill: the background's base colour.
const juce::Colour filledInk (99, 99, 156);
// The shine darkens the logo to 70 %, within the left 0.65 of the picture.
constexpr float shineDepth = 0.3f, shineReach = 0.65f;

} // namespace

juce::String KelvoAudioProcessorSettings::rowText (int row) const
{
    const auto& mirror = parameterMirrors[row];
    const auto& prefix = labelPrefixes[static_cast<size_t> (row)];

    if (mirror.isOnOff)
        return prefix + (mirror.value.load() > 0.5f ? onText : offText);

    if (const auto ready = mirror.getText(); ready.isNotEmpty())
        return prefix + ready;

    std::array<char, KelvoSettingsLabel::maxValueChars> number;
    const int length = KelvoSettingsLabel::formatValue (mirror.value.load(), number.data(), static_cast<int> (number.size()));
    return prefix + juce::String (number.data(), static_cast<size_t> (length));
}

juce::String KelvoAudioProcessorSettings::softwareLook() const
{
    // Everything the window shows, as text: a change of any repaints it.
    const auto tileWidth = static_cast<float> (softwareTile.isValid() ? softwareTile.getWidth() : 1);
    juce::String look;
    look << static_cast<int> (std::floor (scrollTime.load() * tileWidth * paintedScale())) << ' ' << shineProgress.load() << ' '
         << hoverIndex.load() << ' ' << pressedIndex.load() << ' ' << getWidth() << 'x' << getHeight();

    for (int i = 0; i < numParameterMirrors; ++i)
        look << '|' << parameterMirrors[i].normalised() << rowText (i);

    return look;
}

void KelvoAudioProcessorSettings::paint (juce::Graphics& g)
{
    if (! drawsWithOpenGL())
        paintSoftware (g);
}

void KelvoAudioProcessorSettings::paintSoftware (juce::Graphics& g)
{
    if (! softwareTile.isValid())
    {
        softwareTile = juce::ImageCache::getFromMemory (BinaryData::tile_png, BinaryData::tile_pngSize);
        softwareLogo = juce::ImageCache::getFromMemory (BinaryData::credits_png, BinaryData::credits_pngSize);
        // The list program's hover: one texel bolder.
        softwareInk = listText.glyphCoverage();
        softwareBoldInk = listText.glyphCoverage (true);
    }

    paintedLook = softwareLook();
    const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    g.fillAll (juce::Colours::black);

    // The tile, one texel per window pixel, its bottom row on the window's
    // bottom edge, moved left by the scroll.
    if (softwareTile.isValid())
    {
        const auto tw = static_cast<float> (softwareTile.getWidth()), th = static_cast<float> (softwareTile.getHeight());
        // Filtered between texels, as the program's GL_LINEAR does at a
        // scroll of a fraction of a texel.
        const juce::Graphics::ScopedSaveState saved (g);
        g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
        g.setFillType (juce::FillType (softwareTile, juce::AffineTransform::translation (-std::fmod (scrollTime.load(), 1.0f) * tw, h - std::ceil (h / th) * th)));
        g.fillAll();
    }

    const auto lh = static_cast<float> (listText.lineHeight);
    const float pillHeight = lh + pillExtra, pitch = lh + rowExtra;
    const int hovered = hoverIndex.load(), pressed = pressedIndex.load();
    const bool held = pressed == saveItem && hovered == saveItem;

    for (int i = 0; i <= numParameterMirrors; ++i)
    {
        const float fill = i < numParameterMirrors ? parameterMirrors[i].normalised() : (held ? 1.0f : 0.0f);
        const juce::Rectangle<float> pill (pillInset, static_cast<float> (i + 1) * pitch - pillInset - pillHeight, w - 2.0f * pillInset, pillHeight);
        const float radius = pillHeight * 0.5f, filledTo = pill.getX() + juce::jlimit (0.0f, 1.0f, fill) * pill.getWidth();

        g.setColour (juce::Colours::white);
        {
            const juce::Graphics::ScopedSaveState saved (g);
            g.reduceClipRegion (juce::Rectangle<float> (0.0f, pill.getY() - 1.0f, filledTo, pill.getHeight() + 2.0f).toNearestInt());
            g.fillRoundedRectangle (pill, radius);
        }
        {
            const juce::Graphics::ScopedSaveState saved (g);
            g.excludeClipRegion (juce::Rectangle<float> (0.0f, pill.getY() - 1.0f, filledTo, pill.getHeight() + 2.0f).toNearestInt());
            g.drawRoundedRectangle (pill.reduced (outlinePixels * 0.5f), radius - outlinePixels * 0.5f, outlinePixels);
        }

        // The row's text: the base colour over the filled part, white over the rest.
        const auto label = i < numParameterMirrors ? rowText (i) : saveText;
        const auto& ink = hovered == (i < numParameterMirrors ? i : saveItem) ? softwareBoldInk : softwareInk;
        const float cw = static_cast<float> (listText.cellWidth), ch = static_cast<float> (listText.cellHeight);
        const float textWidth = static_cast<float> (label.getNumBytesAsUTF8()) * cw;
        const float x0 = i < numParameterMirrors ? labelInset : std::round (w * 0.5f - textWidth * 0.5f);
        const float top = std::round (pitch * (static_cast<float> (i) + 0.5f) - ch * 0.5f);

        if (! ink.isValid())
            continue;

        for (const bool filled : { false, true })
        {
            const juce::Graphics::ScopedSaveState saved (g);
            const auto filledPart = juce::Rectangle<float> (0.0f, 0.0f, filledTo, h).toNearestInt();

            if (filled)
                g.reduceClipRegion (filledPart);
            else
                g.excludeClipRegion (filledPart);

            g.setColour (filled ? filledInk : juce::Colours::white);
            brimwork_text::paintGlyphs (g, ink, label, x0, top, cw, ch);
        }
    }

    // The logo, centred (whole pixels for odd widths), white where its red
    // says, darkened where the shine band passes.
    if (softwareLogo.isValid())
    {
        const float shine = shineProgress.load();
        juce::Image logo (juce::Image::ARGB, logoWidth, logoHeight, true, juce::SoftwareImageType());

        for (int y = 0; y < logoHeight && y < softwareLogo.getHeight(); ++y)
            for (int x = 0; x < logoWidth && x < softwareLogo.getWidth(); ++x)
            {
                const auto alpha = softwareLogo.getPixelAt (x, y).getRed();
                const float xpos = (static_cast<float> (x) + 0.5f) / static_cast<float> (logoWidth);
                float band = 0.0f;

                if (xpos + shine > 0.0f && xpos + shine < shineReach)
                    band = softwareLogo.getPixelAt (juce::jlimit (0, logoWidth - 1, static_cast<int> ((xpos + shine) * static_cast<float> (logoWidth))), y).getFloatGreen();

                const auto grey = static_cast<juce::uint8> (std::lround ((1.0f - shineDepth * band) * 255.0f));
                logo.setPixelAt (x, y, juce::Colour (grey, grey, grey, alpha));
            }

        const int windowWidth = getWidth();
        g.drawImageAt (logo, (windowWidth - logoWidth + windowWidth % 2) / 2, getHeight() - logoLift - logoHeight);
    }

    paintBanner (g);
}

void KelvoAudioProcessorSettings::repaintSoftwareChanges()
{
    if (drawsWithOpenGL() || ! isShowing())
        return;

    if (softwareLook() != paintedLook)
        repaint();
}
