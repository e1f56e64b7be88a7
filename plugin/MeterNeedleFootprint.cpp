#include "MeterNeedleFootprint.h"

#include <cmath>
#include <limits>

namespace
{
// The meter program's vertex stage: the left meter of a pair starts 0.0387
// of a face into its quad and the right one 0.0465; the pivot lies
// 0.04 + 0.06 * stereoinv face heights below the face.
constexpr float firstMeterShift = 0.0387f, secondMeterShift = 0.0465f;
constexpr float pivotBase = 0.04f, pivotPerStereoinv = 0.06f;
// ... and its fragment stage: needle coordinates count inside (0.001, 0.999)
// on both axes, and the shadow is read 0.015 to the left and up.
constexpr float inside = 0.001f, shadowShift = 0.015f;
// The single meter is drawn at and below this transition value.
constexpr float singleUpTo = 0.001f;

// A texel reaches the needle coordinates whose sample point lies within one
// texel of its centre (bilinear filtering); one more texel allows for the
// rounding of texture coordinates.
constexpr float reachBefore = 1.0f, reachAfter = 2.0f;
// Grid of the footprint in needle coordinates: cells of one atlas pixel (a
// needle picture is one cell high) over -0.05 .. 1.05, which holds the
// shadow's shifted square. Coarser cells shade more: 4 pixels, 12 % more.
constexpr int gridPerUnit = MeterNeedleFootprint::cellHeight, gridCells = gridPerUnit + gridPerUnit / 10 + 1;
constexpr float gridLow = -0.05f;
// Screen rectangles grow by this many device pixels on each side, for the
// rasteriser's pixel centres and the rounding of interpolated coordinates
// (the footprint itself already reaches a texel further than filtering).
constexpr float screenMargin = 1.0f;
// Spans of a band closer than this (device pixels) are drawn as one.
constexpr int joinGap = 8;

int cellOf (float m) noexcept
{
    return juce::jlimit (0, gridCells - 1, static_cast<int> (std::floor ((m - gridLow) * static_cast<float> (gridPerUnit))));
}
} // namespace

MeterNeedleFootprint::Placement MeterNeedleFootprint::Placement::forMeter (bool second, float morph, float stereoinv, float banner, float rotation, int width, int height) noexcept
{
    Placement p;
    const auto w = static_cast<float> (width), h = static_cast<float> (height);

    if (second)
    {
        p.x0 = p.xs = (2.0f - stereoinv) * 0.5f * w;
        p.cx = secondMeterShift;
    }
    else
    {
        p.xs = w;

        if (morph > singleUpTo)
        {
            p.kx = 1.0f + morph;
            p.cx = -firstMeterShift * morph;
        }
    }

    p.y0 = banner * h;
    p.ys = (1.0f - banner) * h;
    p.pivot = stereoinv * pivotPerStereoinv + pivotBase;
    p.cosine = std::cos (rotation);
    p.sine = std::sin (rotation);
    return p;
}

juce::Point<float> MeterNeedleFootprint::Placement::pixelOf (juce::Point<float> m) const noexcept
{
    // The vertex stage turns (u, v) = ((face x - 0.5) * aspect, a.y + pivot)
    // by the rotation and moves it by (0.5, -pivot); undo that.
    const float c = cosine, s = sine;
    const float dx = m.x - 0.5f, dy = m.y + pivot;
    const float u = c * dx + s * dy, v = -s * dx + c * dy;
    const float ax = (u / faceAspect + 0.5f - cx) / kx;
    const float ay = v - pivot;
    return { x0 + ax * xs, y0 + ay * ys };
}

MeterNeedleFootprint MeterNeedleFootprint::fromAtlas (const juce::Image& atlas)
{
    MeterNeedleFootprint footprint;
    const int column = needleColumn * cellWidth, side = cellHeight;

    if (! atlas.isValid() || atlas.getWidth() < column + side || atlas.getHeight() < 2 * side)
        return footprint;

    std::vector<std::array<bool, gridCells>> active (gridCells);
    const juce::Image::BitmapData pixels (atlas, juce::Image::BitmapData::readOnly);

    // Black in the picture's own layout: every byte of a pixel is zero but
    // an ARGB pixel's alpha.
    const int stride = pixels.pixelStride;
    const int alpha = pixels.pixelFormat == juce::Image::ARGB ? static_cast<int> (juce::PixelARGB::indexA) : -1;
    const auto isBlack = [stride, alpha] (const juce::uint8* pixel)
    {
        for (int k = 0; k < stride; ++k)
            if (k != alpha && pixel[k] != 0)
                return false;

        return true;
    };

    // Marks the cells of needle-coordinate box x0..x1, y0..y1 inside the
    // square the fragment stage reads, moved by (dx, dy).
    const auto mark = [&] (float x0, float x1, float y0, float y1, float dx, float dy)
    {
        x0 = std::max (x0, inside), x1 = std::min (x1, 1.0f - inside);
        y0 = std::max (y0, inside), y1 = std::min (y1, 1.0f - inside);

        if (x0 >= x1 || y0 >= y1)
            return;

        for (int j = cellOf (y0 + dy); j <= cellOf (y1 + dy); ++j)
            for (int i = cellOf (x0 + dx); i <= cellOf (x1 + dx); ++i)
                active[static_cast<size_t> (j)][static_cast<size_t> (i)] = true;
    };

    // One picture: its rows start at atlas row `top`; reading it at needle
    // coordinate m samples atlas pixel (column + m.x side, top + (1 - m.y) side).
    const auto scan = [&] (int top, float dx, float dy)
    {
        const int left = std::max (0, column - 2), right = std::min (atlas.getWidth(), column + side + 2);
        const int first = std::max (0, top - 2), last = std::min (atlas.getHeight(), top + side + 2);
        const auto sideF = static_cast<float> (side);

        for (int y = first; y < last; ++y)
            for (int x = left; x < right; ++x)
            {
                if (isBlack (pixels.getPixelPointer (x, y)))
                    continue;

                const auto tx = static_cast<float> (x - column), ty = static_cast<float> (y - top);
                mark ((tx - reachBefore) / sideF, (tx + reachAfter) / sideF, 1.0f - (ty + reachAfter) / sideF, 1.0f - (ty - reachBefore) / sideF, dx, dy);
            }
    };

    scan (0, 0.0f, 0.0f);
    scan (side, shadowShift, -shadowShift); // the shadow at m appears at m + (0.015, -0.015)

    // Each run of marked cells along a row becomes one region.
    const auto cell = 1.0f / static_cast<float> (gridPerUnit);

    for (int j = 0; j < gridCells; ++j)
        for (int i = 0; i < gridCells; ++i)
        {
            if (! active[static_cast<size_t> (j)][static_cast<size_t> (i)])
                continue;

            const int from = i;

            while (i + 1 < gridCells && active[static_cast<size_t> (j)][static_cast<size_t> (i + 1)])
                ++i;

            footprint.regions.push_back ({ gridLow + static_cast<float> (from) * cell, gridLow + static_cast<float> (j) * cell, static_cast<float> (i + 1 - from) * cell, cell });
        }

    return footprint;
}

void MeterNeedleFootprint::addSpan (int band, Span span) noexcept
{
    auto& list = spans[static_cast<size_t> (band)];
    auto& count = spanCount[static_cast<size_t> (band)];

    // Join every span it touches, then add what is left as a span of its own,
    // or join the nearest when the band is full.
    for (int k = 0; k < count;)
    {
        auto& other = list[static_cast<size_t> (k)];

        if (span.from <= other.to + joinGap && other.from <= span.to + joinGap)
        {
            span = { std::min (span.from, other.from), std::max (span.to, other.to) };
            other = list[static_cast<size_t> (--count)];
        }
        else
        {
            ++k;
        }
    }

    if (count < spansPerBand)
    {
        list[static_cast<size_t> (count++)] = span;
        return;
    }

    int nearest = 0, nearestGap = std::numeric_limits<int>::max();

    for (int k = 0; k < count; ++k)
    {
        const auto& other = list[static_cast<size_t> (k)];
        const int gap = std::max (other.from - span.to, span.from - other.to);

        if (gap < nearestGap)
        {
            nearest = k;
            nearestGap = gap;
        }
    }

    auto& other = list[static_cast<size_t> (nearest)];
    other = { std::min (span.from, other.from), std::max (span.to, other.to) };
}

void MeterNeedleFootprint::cover (const Placement& placement, juce::Rectangle<int> clip, std::vector<juce::Rectangle<int>>& out)
{
    out.clear();

    if (clip.isEmpty())
        return;

    if (regions.empty())
    {
        out.push_back (clip);
        return;
    }

    const int band = std::max (bandHeight, (clip.getHeight() + maximumBands - 1) / maximumBands);
    const int bands = (clip.getHeight() + band - 1) / band;
    std::fill (spanCount.begin(), spanCount.begin() + bands, 0);

    for (const auto& region : regions)
    {
        const juce::Point<float> corners[] = {
            placement.pixelOf (region.getTopLeft()), placement.pixelOf (region.getTopRight()), placement.pixelOf (region.getBottomLeft()), placement.pixelOf (region.getBottomRight())
        };

        auto x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;

        for (const auto& corner : corners)
        {
            x0 = std::min (x0, corner.x), x1 = std::max (x1, corner.x);
            y0 = std::min (y0, corner.y), y1 = std::max (y1, corner.y);
        }

        if (! std::isfinite (x0 + x1 + y0 + y1))
            continue; // an angle that is not a number leaves the face alone

        // Whole pixels that may hold a centre of the region, within the clip
        // (limited as floats: a far-off region must not overflow an int).
        const auto limit = [] (float value, int low, int high)
        { return static_cast<int> (juce::jlimit (static_cast<float> (low), static_cast<float> (high), value)); };
        const auto left = limit (std::floor (x0 - screenMargin), clip.getX(), clip.getRight());
        const auto right = limit (std::ceil (x1 + screenMargin), clip.getX(), clip.getRight());
        const auto bottom = limit (std::floor (y0 - screenMargin), clip.getY(), clip.getBottom());
        const auto top = limit (std::ceil (y1 + screenMargin), clip.getY(), clip.getBottom());

        if (left >= right || bottom >= top)
            continue;

        for (int b = (bottom - clip.getY()) / band; b <= (top - 1 - clip.getY()) / band; ++b)
            addSpan (b, { left, right });
    }

    for (int b = 0; b < bands; ++b)
    {
        const int y = clip.getY() + b * band;
        const int h = std::min (band, clip.getBottom() - y);

        for (int k = 0; k < spanCount[static_cast<size_t> (b)]; ++k)
        {
            const auto& span = spans[static_cast<size_t> (b)][static_cast<size_t> (k)];
            out.push_back ({ span.from, y, span.to - span.from, h });
        }
    }
}
