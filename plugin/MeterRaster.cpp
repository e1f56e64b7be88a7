#include "MeterRaster.h"
#include "MeterNeedleFootprint.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace
{
// The meter program's numbers (KelvoMeterShaders.h), in the order it uses them.
// Vertex stage: the single meter up to this transition value; the left meter
// of a pair starts 0.0387 of a face into its quad, the right one 0.0465; the
// face's width over its height (32:19); the pivot 0.04 + 0.06 * stereoinv
// face heights below the face.
constexpr float singleUpTo = 0.001f, firstMeterShift = 0.0387f, secondMeterShift = 0.0465f;
constexpr float faceAspect = 32.0f / 19.0f, pivotBase = 0.04f, pivotPerStereoinv = 0.06f;
// Fragment stage: the lamp's ends, the transition's ends, the needle
// picture's width in face cells, its square's inside, the shadow's offset,
// its square and its strength.
constexpr float lampOffUpTo = 0.001f, lampOnFrom = 0.999f, transitionLow = 0.001f, transitionHigh = 0.999f;
constexpr float needleCells = 0.59375f, inside = 0.001f, shadowShift = 0.015f;
constexpr float shadowLeft = 0.016f, shadowRight = 1.014f, shadowBottom = -0.014f, shadowTop = 0.984f, shadowStrength = 0.15f;

/** A channel as the framebuffer stores it: clamped, to the nearest of 256
    levels (a half level up, then truncated: no call into the maths library
    per channel). */
juce::uint8 toByte (float value) noexcept
{
    return static_cast<juce::uint8> (std::clamp (value, 0.0f, 1.0f) * 255.0f + 0.5f);
}
} // namespace

float MeterRaster::faceLamp (float peak) noexcept
{
    if (peak >= lampOnFrom)
        return 1.0f;

    return peak > lampOffUpTo ? peak : 0.0f;
}

bool MeterRaster::isMidTransition (float morph) noexcept
{
    return morph > transitionLow && morph < transitionHigh;
}

MeterRaster::MeterRaster (juce::Image picture)
    : atlas (picture.isValid() ? picture.convertedToFormat (juce::Image::RGB) : juce::Image())
{
    using Footprint = MeterNeedleFootprint;

    if (! atlas.isValid() || atlas.getWidth() < Footprint::cellWidth * Footprint::needleColumn + Footprint::cellHeight
        || atlas.getHeight() < Footprint::cellHeight * (Footprint::idsRow + 1))
        return;

    bitmap = std::make_unique<juce::Image::BitmapData> (atlas, juce::Image::BitmapData::readOnly);
    width = atlas.getWidth();
    height = atlas.getHeight();
    red = juce::PixelRGB::indexR;
    green = juce::PixelRGB::indexG;
    blue = juce::PixelRGB::indexB;
    valid = true;
}

MeterRaster::Row MeterRaster::rowAt (float t) const noexcept
{
    // Texel centres sit at half-texel positions; t counts from the bottom
    // row, and texel row j from the bottom is the picture's row height - 1 - j.
    const float v = t * static_cast<float> (height) - 0.5f, fv = std::floor (v);
    const auto clampY = [this] (float y)
    { return static_cast<int> (std::clamp (y, 0.0f, static_cast<float> (height - 1))); };
    return { bitmap->getLinePointer (height - 1 - clampY (fv)), bitmap->getLinePointer (height - 1 - clampY (fv + 1.0f)), v - fv };
}

MeterRaster::Column MeterRaster::columnAt (float s) const noexcept
{
    const float u = s * static_cast<float> (width) - 0.5f, fu = std::floor (u);
    const auto clampX = [this] (float x)
    { return static_cast<int> (std::clamp (x, 0.0f, static_cast<float> (width - 1))); };
    const int stride = bitmap->pixelStride;
    return { clampX (fu) * stride, clampX (fu + 1.0f) * stride, u - fu };
}

MeterRaster::Rgb MeterRaster::sample (const Row& row, const Column& column) const noexcept
{
    const auto* p00 = row.low + column.left;
    const auto* p10 = row.low + column.right;
    const auto* p01 = row.high + column.left;
    const auto* p11 = row.high + column.right;
    const float a = column.weight, b = row.weight;
    const auto channel = [a, b, p00, p10, p01, p11] (int k)
    {
        const float low = static_cast<float> (p00[k]) + (static_cast<float> (p10[k]) - static_cast<float> (p00[k])) * a;
        const float high = static_cast<float> (p01[k]) + (static_cast<float> (p11[k]) - static_cast<float> (p01[k])) * a;
        return (low + (high - low) * b) / 255.0f;
    };
    return { channel (red), channel (green), channel (blue) };
}

void MeterRaster::shade (juce::Image& target, juce::Rectangle<int> area, const Uniforms& u, Needle needle, const juce::Image* faceColours) const
{
    if (! valid || ! target.isValid())
        return;

    const int w = target.getWidth(), h = target.getHeight();
    area = area.getIntersection ({ 0, 0, w, h });

    if (area.isEmpty())
        return;

    const juce::Image::BitmapData out (target, juce::Image::BitmapData::readWrite);
    std::unique_ptr<juce::Image::BitmapData> face;

    if (faceColours != nullptr && faceColours->getBounds() == target.getBounds())
        face = std::make_unique<juce::Image::BitmapData> (*faceColours, juce::Image::BitmapData::readOnly);

    const float cx = static_cast<float> (MeterNeedleFootprint::cellWidth) / static_cast<float> (width);
    const float cy = static_cast<float> (MeterNeedleFootprint::cellHeight) / static_cast<float> (height);
    const float s = u.stereo, si = u.stereoinv, k = faceLamp (u.peak);
    const bool single = s <= singleUpTo, second = ! single && u.right >= 0.5f;
    const bool transition = ! single && ! second && isMidTransition (s);
    const float pivot = si * pivotPerStereoinv + pivotBase;
    const float cosine = std::cos (u.rotation), sine = std::sin (u.rotation);

    // Where each target column falls in the quad and in the atlas (the same
    // for every target row), and the faces' four rows as a target row reads
    // them (the same across it).
    struct Place
    {
        bool covered;
        float vx, mx;
        Column face, mono; // the column's face, and the single face it blends with mid-transition
    };
    std::vector<Place> places (static_cast<size_t> (area.getWidth()));

    for (int px = area.getX(); px < area.getRight(); ++px)
    {
        const float nx = (static_cast<float> (px) + 0.5f) / static_cast<float> (w) * 2.0f - 1.0f;
        const float qx = (nx - u.placeZ) / u.placeX;
        float ax = 0.0f, vx = 0.0f, mx = 0.0f;

        if (single)
        {
            ax = (qx + 1.0f) * 0.5f;
            vx = (ax + 2.0f) * cx;
            mx = ax;
        }
        else if (! second)
        {
            ax = (qx + 1.0f) * 0.5f;
            vx = ax * (1.0f + s) * cx;
            mx = ax * (1.0f + s) - firstMeterShift * s;
        }
        else
        {
            ax = (qx + 1.0f) / (2.0f - si) - 1.0f;
            vx = (ax + 1.0f) * cx;
            mx = ax + secondMeterShift;
        }

        places[static_cast<size_t> (px - area.getX())] = { ax >= 0.0f && ax <= 1.0f, vx, mx, columnAt (vx), columnAt (vx + 2.0f * cx) };
    }

    std::array<Row, 4> rows {};
    const auto row = [this, &rows] (const Column& column, int n)
    { return sample (rows[static_cast<size_t> (n - 1)], column); };
    const auto mix = [] (Rgb x, Rgb y, float t)
    { return Rgb { x.r * (1.0f - t) + y.r * t, x.g * (1.0f - t) + y.g * t, x.b * (1.0f - t) + y.b * t }; };
    const auto lampFace = [&] (const Column& column)
    {
        if (k == 1.0f)
            return row (column, 2);

        const auto off = row (column, 1);
        return k > 0.0f ? mix (off, row (column, 2), k) : off;
    };

    for (int py = area.getY(); py < area.getBottom(); ++py)
    {
        // The pixel centre in normalised device coordinates, then before the
        // "place" scale and offset, then the quad's corner parameter a.
        const float ny = (static_cast<float> (py) + 0.5f) / static_cast<float> (h) * 2.0f - 1.0f;
        const float ay = (((ny - u.placeW) / u.placeY + 1.0f) * 0.5f - u.banner) / (1.0f - u.banner);

        if (! (ay >= 0.0f && ay <= 1.0f))
            continue;

        const float vy = ay * cy;

        for (size_t n = 0; n < rows.size(); ++n)
            rows[n] = rowAt (vy + 1.0f - static_cast<float> (n + 1) * cy);

        auto* line = out.getLinePointer (h - 1 - py);
        const auto* faceLine = face != nullptr ? face->getLinePointer (h - 1 - py) : nullptr;

        for (int px = area.getX(); px < area.getRight(); ++px)
        {
            const auto& place = places[static_cast<size_t> (px - area.getX())];

            if (! place.covered)
                continue;

            Rgb colour {};
            auto* pixel = line + px * out.pixelStride;

            if (faceLine != nullptr)
            {
                const auto* known = faceLine + px * face->pixelStride;
                colour = { known[juce::PixelRGB::indexR] / 255.0f, known[juce::PixelRGB::indexG] / 255.0f, known[juce::PixelRGB::indexB] / 255.0f };
            }
            else
            {
                colour = lampFace (place.face);

                if (transition && place.vx <= cx)
                    colour = mix (lampFace (place.mono), colour, s);
            }

            if (needle == Needle::off)
            {
                pixel[juce::PixelRGB::indexR] = toByte (colour.r);
                pixel[juce::PixelRGB::indexG] = toByte (colour.g);
                pixel[juce::PixelRGB::indexB] = toByte (colour.b);
                continue;
            }

            auto mask = row (place.face, 3), ids = row (place.face, 4);

            if (transition)
            {
                mask = mix (row (place.mono, 3), mask, s);
                ids = mix (row (place.mono, 4), ids, s);
            }

            // The face point turned about the pivot into needle coordinates.
            const float fx = (place.mx - 0.5f) * faceAspect, fy = ay + pivot;
            const float m0 = fx * cosine - fy * sine + 0.5f, m1 = fx * sine + fy * cosine - pivot;

            Rgb lit { 0.0f, 0.0f, 0.0f }, shadow { 1.0f, 1.0f, 1.0f };

            if (m0 > inside && m0 < 1.0f - inside && m1 > inside && m1 < 1.0f - inside)
            {
                const auto t = sample (std::clamp (m0, 0.0f, 1.0f) * needleCells * cx + 3.0f * cx, std::clamp (m1, 0.0f, 1.0f) * cy + 1.0f - cy);
                lit = { t.r * ids.b, t.g * ids.b, t.b * ids.b };
            }

            if (m0 > shadowLeft && m0 < shadowRight && m1 > shadowBottom && m1 < shadowTop)
            {
                const auto t = sample (std::clamp (m0 - shadowShift, 0.0f, 1.0f) * needleCells * cx + 3.0f * cx,
                                       std::clamp (m1 + shadowShift, 0.0f, 1.0f) * cy + 1.0f - 2.0f * cy);
                const float weight = ids.r * shadowStrength;
                shadow = { 1.0f - t.r * weight, 1.0f - t.g * weight, 1.0f - t.b * weight };
            }

            pixel[juce::PixelRGB::indexR] = toByte (colour.r * (1.0f - lit.r) * shadow.r + mask.r * lit.r);
            pixel[juce::PixelRGB::indexG] = toByte (colour.g * (1.0f - lit.g) * shadow.g + mask.g * lit.g);
            pixel[juce::PixelRGB::indexB] = toByte (colour.b * (1.0f - lit.b) * shadow.b + mask.b * lit.b);
        }
    }
}
