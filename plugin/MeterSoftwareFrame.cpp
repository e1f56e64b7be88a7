/*
 * Keeps a software-drawn picture of one or two meters up to date by redrawing only what differs
 * from the last call. Each draw compares its input with the state it stored last time, then
 * settles in order the faces, the lamps and the needles, collecting rectangles in one list.
 * Needle-free faces live in an image of their own, so wiping a needle is a copy from there into
 * the frame, after which the needles are shaded on top. Needle rectangles count rows from the
 * bottom, while the change list and lamp areas count from the top.
 */
#include "MeterSoftwareFrame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Leaves out rotation and peak on purpose: those two change without making the kept faces stale. A
// field that alters the face but is missing here would leave an old face on screen.
bool sameButNeedleAndLamp (const MeterRaster::Uniforms& a, const MeterRaster::Uniforms& b) noexcept
{
    return a.right == b.right && a.stereo == b.stereo && a.stereoinv == b.stereoinv && a.banner == b.banner && a.placeX == b.placeX
           && a.placeY == b.placeY && a.placeZ == b.placeZ && a.placeW == b.placeW;
}

/** A rectangle of device pixels (lower left origin) in a picture's own coordinates. */
juce::Rectangle<int> inPicture (juce::Rectangle<int> device, int height) noexcept
{
    // The device rectangle's bottom edge value is its upper edge on screen. With height 100, y 10
    // and 20 rows, getBottom() is 30, so the picture rows start at 70 and end before 90.
    return { device.getX(), height - device.getBottom(), device.getWidth(), device.getHeight() };
}

juce::uint8 mixed (juce::uint8 off, juce::uint8 on, float k) noexcept
{
    // The added 0.5 turns truncation into rounding: 10 and 21 at k = 0.5 give 15.5 + 0.5 = 16. k
    // must stay within 0..1 for the sum to fit a byte.
    return static_cast<juce::uint8> (static_cast<float> (off) * (1.0f - k) + static_cast<float> (on) * k + 0.5f);
}
} // namespace

MeterSoftwareFrame::MeterSoftwareFrame (std::shared_ptr<const MeterRaster> rasterIn, MeterNeedleFootprint footprintIn)
    : raster (std::move (rasterIn))
    , footprint (std::move (footprintIn))
{
    // Both sets need the capacity because draw swaps them whenever the needles move.
    for (auto* list : { &needles, &needlesBefore })
        for (auto& rectangles : *list)
            rectangles.reserve (MeterNeedleFootprint::maximumRectangles);
}

bool MeterSoftwareFrame::sameFaces (const Meters& m, int width, int height) const noexcept
{
    // The second meter's values are compared only when it is shown, so leftovers in an unused slot
    // cause no redraw.
    return facesDrawn && frame.getWidth() == width && frame.getHeight() == height && m.twoMeters == drawn.twoMeters
           && m.firstMeterEnd == drawn.firstMeterEnd && m.area == drawn.area && m.whole == drawn.whole
           && sameButNeedleAndLamp (m.meter[0], drawn.meter[0]) && (! m.twoMeters || sameButNeedleAndLamp (m.meter[1], drawn.meter[1]));
}

void MeterSoftwareFrame::drawFaces (const Meters& m, int width, int height)
{
    if (frame.getWidth() != width || frame.getHeight() != height)
    {
        frame = juce::Image (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
        face = juce::Image (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    }

    // The surround, and the strip the window paints over.
    face.clear (face.getBounds(), juce::Colours::black);

    const juce::Rectangle<int> surface (0, 0, width, height);
    const auto meters = m.twoMeters ? 2 : 1;
    // The order matters: the first meter stops at firstMeterEnd, then the second is shaded with
    // the whole surface as its limit.
    const auto drawInto = [&] (juce::Image& target, std::array<MeterRaster::Uniforms, 2> uniforms)
    {
        raster->shade (target, m.twoMeters ? surface.withRight (m.firstMeterEnd) : surface, uniforms[0], MeterRaster::Needle::off);

        if (m.twoMeters)
            raster->shade (target, surface, uniforms[1], MeterRaster::Needle::off);
    };

    // Mid-transition the faces change every frame: drawn once, at the lamps
    // as they are. Otherwise unlit and lit, so that a lamp mixes the two.
    const float morph = m.meter[0].stereo;
    lampPair = ! MeterRaster::isMidTransition (morph);

    if (! lampPair)
    {
        faceOff = faceOn = {};
        drawInto (face, m.meter);

        for (int i = 0; i < meters; ++i)
        {
            // These brightnesses are already in the face, so draw finds them equal and leaves the
            // lamps alone until one changes.
            lampShown[static_cast<size_t> (i)] = MeterRaster::faceLamp (m.meter[static_cast<size_t> (i)].peak);
            lampArea[static_cast<size_t> (i)] = {};
        }
    }
    else
    {
        // Real copies are needed, as juce::Image assignment shares pixels. Both start from the
        // same black surround, which therefore doesn't count as a difference below.
        faceOff = face.createCopy();
        faceOn = face.createCopy();
        auto off = m.meter, on = m.meter;

        for (int i = 0; i < 2; ++i)
        {
            off[static_cast<size_t> (i)].peak = 0.0f;
            on[static_cast<size_t> (i)].peak = 1.0f;
        }

        drawInto (faceOff, off);
        drawInto (faceOn, on);

        // Where the two differ, per meter (each owns its columns).
        const juce::Image::BitmapData a (faceOff, juce::Image::BitmapData::readOnly), b (faceOn, juce::Image::BitmapData::readOnly);
        // Clamped because the column loops below index pixel rows directly.
        const int end = m.twoMeters ? std::clamp (m.firstMeterEnd, 0, width) : width;

        for (int i = 0; i < meters; ++i)
        {
            const int from = i == 0 ? 0 : end, to = i == 0 ? end : width;
            // The bounds start inside out, so left < right holds only once a pixel differed.
            // Differences at (12, 5) and (20, 9) give left 12, right 21, top 5, bottom 10: a 9 x 5
            // area.
            int left = to, right = from, top = height, bottom = 0;

            for (int y = 0; y < height; ++y)
            {
                const auto* p = a.getLinePointer (y);
                const auto* q = b.getLinePointer (y);

                for (int x = from; x < to; ++x)
                    if (std::memcmp (p + x * a.pixelStride, q + x * b.pixelStride, 3) != 0)
                        left = std::min (left, x), right = std::max (right, x + 1), top = std::min (top, y), bottom = std::max (bottom, y + 1);
            }

            lampArea[static_cast<size_t> (i)] = left < right ? juce::Rectangle<int> (left, top, right - left, bottom - top) : juce::Rectangle<int>();
            // The face starts as the unlit copy, so the lamp loop in draw, which runs next, mixes
            // in any brightness above zero.
            lampShown[static_cast<size_t> (i)] = 0.0f;
        }

        face = faceOff.createCopy();
    }

    facesDrawn = true;
}

void MeterSoftwareFrame::mixLamp (juce::Rectangle<int> area, float brightness)
{
    area = area.getIntersection (face.getBounds());

    if (area.isEmpty() || ! faceOff.isValid() || ! faceOn.isValid())
        return;

    const juce::Image::BitmapData a (faceOff, juce::Image::BitmapData::readOnly), b (faceOn, juce::Image::BitmapData::readOnly);
    // The blend reads the two kept faces and not the previous mix, so rounding errors don't build
    // up over many lamp changes.
    const juce::Image::BitmapData out (face, juce::Image::BitmapData::writeOnly);

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto* p = a.getPixelPointer (x, y);
            const auto* q = b.getPixelPointer (x, y);
            auto* r = out.getPixelPointer (x, y);

            for (int k = 0; k < 3; ++k)
                r[k] = mixed (p[k], q[k], brightness);
        }
}

void MeterSoftwareFrame::placeNeedles (const Meters& m)
{
    const juce::Rectangle<int> surface (0, 0, frame.getWidth(), frame.getHeight());

    for (int i = 0; i < 2; ++i)
    {
        auto& out = needles[static_cast<size_t> (i)];
        // Cleared before the check for a second meter, so a meter that has gone leaves no
        // rectangles to shade.
        out.clear();

        if (i == 1 && ! m.twoMeters)
            continue;

        const auto& u = m.meter[static_cast<size_t> (i)];
        auto p = MeterNeedleFootprint::Placement::forMeter (i == 1, u.stereo, u.stereoinv, u.banner, u.rotation, m.area.getWidth(), m.area.getHeight());
        // The placement is computed from the area's size alone, so the area's origin is added
        // here.
        p.x0 += static_cast<float> (m.area.getX());
        p.y0 += static_cast<float> (m.area.getY());
        footprint.cover (p, i == 0 && m.twoMeters ? surface.withRight (std::min (m.firstMeterEnd, surface.getWidth())) : surface, out);
    }
}

const juce::RectangleList<int>& MeterSoftwareFrame::draw (const Meters& m, int width, int height)
{
    changed.clear();

    if (raster == nullptr || ! raster->isValid() || width <= 0 || height <= 0)
        return changed;

    const auto meters = m.twoMeters ? 2 : 1;
    bool needlesMoved = ! facesDrawn;

    if (! sameFaces (m, width, height))
    {
        drawFaces (m, width, height);
        changed.add (face.getBounds());
        // New faces can mean a new size or place, which moves the needles even at unchanged
        // angles.
        needlesMoved = true;
    }

    for (int i = 0; i < meters; ++i)
    {
        const auto index = static_cast<size_t> (i);
        const float lamp = MeterRaster::faceLamp (m.meter[index].peak);

        if (lamp == lampShown[index])
            continue;

        if (! lampPair)
        {
            // Mid-transition there is no lit face kept: the faces again.
            drawFaces (m, width, height);
            changed.add (face.getBounds());
            needlesMoved = true;
            // drawFaces has just drawn and recorded both lamps, so the other meter needs no pass.
            break;
        }

        mixLamp (lampArea[index], lamp);
        changed.add (lampArea[index]);
        lampShown[index] = lamp;
    }

    for (int i = 0; i < meters; ++i)
        needlesMoved = needlesMoved || m.meter[static_cast<size_t> (i)].rotation != drawn.meter[static_cast<size_t> (i)].rotation;

    if (needlesMoved)
    {
        // Swap first: placeNeedles overwrites needles, and the old rectangles are still needed to
        // wipe the needles from where they stood.
        needlesBefore.swap (needles);
        placeNeedles (m);

        for (const auto* list : { &needlesBefore, &needles })
            for (const auto& rectangles : *list)
                for (const auto& r : rectangles)
                    changed.add (inPicture (r, height));
    }

    drawn = m;

    if (changed.isEmpty())
        return changed;

    // Old needle rectangles may come from a larger picture and reach outside this one.
    changed.clipTo (frame.getBounds());

    {
        // The faces where anything changed, then the needles over them.
        juce::Graphics g (frame);

        for (const auto& r : changed)
            g.drawImage (face, r.getX(), r.getY(), r.getWidth(), r.getHeight(), r.getX(), r.getY(), r.getWidth(), r.getHeight());
    }

    // Needles are shaded even when they stood still, since a lamp area copied above may have wiped
    // part of them.
    for (const auto& r : needles[0])
        raster->shade (frame, r, m.meter[0], MeterRaster::Needle::on, &face);

    if (m.twoMeters)
    {
        // The second meter over its own needle, and over the columns next to
        // where the first ends, which its quad may take (pixel centres
        // beyond the first meter's end).
        const int seam = m.firstMeterEnd - 1;

        for (const auto& r : needles[1])
            raster->shade (frame, r, m.meter[1], MeterRaster::Needle::on, &face);

        // With firstMeterEnd 400 the seam is 399, so a first-needle rectangle spanning columns 380
        // to 399 gets only column 399 shaded again, this time with the second meter's values.
        for (const auto& r : needles[0])
            if (r.getRight() > seam)
                raster->shade (frame, r.withLeft (std::max (r.getX(), seam)), m.meter[1], MeterRaster::Needle::on, &face);
    }

    return changed;
}
