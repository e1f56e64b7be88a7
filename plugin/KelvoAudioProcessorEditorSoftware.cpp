// The meter window on a display without OpenGL 3.2: the meters drawn on the
// CPU from the same atlas (MeterSoftwareFrame) and painted with JUCE's
// graphics, each tick repainting only what changed.

#include "KelvoAudioProcessorEditor.h"

namespace
{
/** The atlas's CPU drawing, made once while any window of the process draws
    without OpenGL; nothing while the atlas is still decoding. `decoded` is
    the picture when this call made it. Message thread. */
std::shared_ptr<const MeterRaster> processRaster (brimwork_picture_preload& atlas, juce::Image& decoded)
{
    static std::weak_ptr<const MeterRaster> kept;

    if (auto raster = kept.lock())
        return raster;

    const auto picture = atlas.takeIfDecoded();

    if (! picture.has_value())
        return {};

    decoded = *picture;
    auto raster = std::make_shared<const MeterRaster> (decoded);
    kept = raster;
    return raster;
}
} // namespace

bool KelvoAudioProcessorEditor::prepareSoftwareMeters()
{
    if (softwareFrame != nullptr)
        return true;

    juce::Image decoded;
    auto raster = processRaster (processor->meterAtlas, decoded);

    if (raster == nullptr)
        return false;

    const auto footprint = processFootprint ([this, &decoded]
                                             {
                                                 if (! decoded.isValid())
                                                     decoded = processor->meterAtlas.take();

                                                 return decoded; });
    softwareFrame = std::make_unique<MeterSoftwareFrame> (std::move (raster), footprint);
    return true;
}

const juce::RectangleList<int>& KelvoAudioProcessorEditor::drawSoftwareMeters (int deviceWidth, int deviceHeight, float scale)
{
    static const juce::RectangleList<int> nothing;

    if (! prepareSoftwareMeters())
        return nothing;

    auto v = currentMeterValues();
    v.area = meterArea (v.morph, v.banner, deviceWidth, deviceHeight, scale);

    MeterSoftwareFrame::Meters meters;
    meters.meter = meterUniforms (v, deviceWidth, deviceHeight);
    meters.twoMeters = v.twoMeters;
    meters.firstMeterEnd = v.twoMeters ? firstMeterEnd (v, scale) : deviceWidth;
    meters.area = { v.area.x, v.area.y, v.area.width, v.area.height };
    meters.whole = v.area.whole;
    return softwareFrame->draw (meters, deviceWidth, deviceHeight);
}

const juce::Image& KelvoAudioProcessorEditor::softwareMeters() const
{
    static const juce::Image none;
    return softwareFrame != nullptr ? softwareFrame->picture() : none;
}

void KelvoAudioProcessorEditor::paint (juce::Graphics& g)
{
    if (! drawsWithOpenGL())
        paintSoftware (g);
}

void KelvoAudioProcessorEditor::paintSoftware (juce::Graphics& g)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int w = juce::roundToInt (static_cast<float> (getWidth()) * scale);
    const int h = juce::roundToInt (static_cast<float> (getHeight()) * scale);

    // A new size or density is drawn at once, the rest at the ticks.
    if (const auto& picture = softwareMeters(); picture.getWidth() != w || picture.getHeight() != h)
        if (! drawSoftwareMeters (w, h, scale).isEmpty())
            repaint();

    if (const auto& picture = softwareMeters(); picture.isValid() && w > 0 && h > 0)
        g.drawImageTransformed (picture, juce::AffineTransform::scale (static_cast<float> (getWidth()) / static_cast<float> (w), static_cast<float> (getHeight()) / static_cast<float> (h)));
    else
        g.fillAll (juce::Colours::black);

    paintBanner (g);
}

void KelvoAudioProcessorEditor::repaintSoftwareChanges()
{
    if (drawsWithOpenGL() || ! isShowing())
        return;

    const auto scale = paintedScale();
    const auto& changed = drawSoftwareMeters (juce::roundToInt (static_cast<float> (getWidth()) * scale),
                                              juce::roundToInt (static_cast<float> (getHeight()) * scale),
                                              scale);

    for (const auto& r : changed)
        repaint ((r.toFloat() / scale).getSmallestIntegerContainer().expanded (1));
}
