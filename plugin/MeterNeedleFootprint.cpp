#include "MeterNeedleFootprint.h"

#include <algorithm>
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

// A texel at t reaches the needle coordinates whose sample point lies within
// one texel of its centre t + 0.5 (bilinear filtering): t - 0.5 to t + 1.5
// texels. Marked in whole cells that is t - 1 to t + 2, half a texel more on
// each side for the rounding of texture coordinates (float rounding is a few
// millionths of a texel).
constexpr float reachBefore = 0.75f, reachAfter = 1.75f;
// Grid of the footprint in needle coordinates: cells of one atlas pixel (a
// needle picture is one cell high) over -0.05 .. 1.05, which holds the
// shadow's shifted square. Coarser cells shade more: 4 pixels, 12 % more.
constexpr int gridPerUnit = MeterNeedleFootprint::cellHeight, gridCells = gridPerUnit + gridPerUnit / 10 + 1;
constexpr float gridLow = -0.05f;
// Screen rectangles grow by this many device pixels on each side, for the
// rounding of interpolated coordinates (the footprint itself already reaches
// half a texel further than filtering).
constexpr float screenMargin = 0.25f;
// Spans of a band closer than this (device pixels) are drawn as one.
constexpr int joinGap = 8;
// What one more scissored draw costs the software rasteriser, in shaded
// pixels: kelvo_frame_bench put 70 one-pixel draws 0.4 ms above one, and a
// band pixel at about 0.1 us. Neighbouring bands merge when that saves more.
constexpr int drawCostInPixels = 60;

/** value within low .. high as an int (limited as a float: a far-off value
    must not overflow an int). */
int limited (float value, int low, int high) noexcept
{
    return static_cast<int> (juce::jlimit (static_cast<float> (low), static_cast<float> (high), value));
}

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

    if (! atlas.isValid() || atlas.getWidth() < column + side || atlas.getHeight() < (idsRow + 1) * side)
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

    // The faces' fourth row says where a needle and its shadow show (blue
    // and red; nothing where it is black): the rows from its first to its
    // last row that is not black on any face, half a texel further either way
    // than filtering reaches, as parts of a face from its top. shownRows
    // stays empty when a needle shows nowhere.
    const int idsTop = idsRow * side, faces = needleColumn * cellWidth;
    const auto rowIsBlack = [&] (int y)
    {
        for (int x = 0; x < faces; ++x)
            if (! isBlack (pixels.getPixelPointer (x, idsTop + y)))
                return false;

        return true;
    };

    int first = 0, last = side - 1;

    while (first < side && rowIsBlack (first))
        ++first;

    while (last > first && rowIsBlack (last))
        --last;

    if (first < side)
        footprint.shownRows = { static_cast<float> (first - 1) / static_cast<float> (side), static_cast<float> (last + 2) / static_cast<float> (side) };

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

    // Only the rows of the faces where a needle can show (parts of a face
    // from its top, which is at y0 + ys): elsewhere the program leaves the
    // face as it is.
    {
        const auto rowAt = [&placement] (float fromTop)
        { return placement.y0 + (1.0f - fromTop) * placement.ys; };
        const auto low = std::ceil (rowAt (shownRows.getEnd()) - screenMargin - 0.5f);
        const auto high = std::floor (rowAt (shownRows.getStart()) + screenMargin + 0.5f);

        if (shownRows.isEmpty() || ! (low < high)) // none, or not a number
            return;

        clip = juce::Rectangle<int>::leftTopRightBottom (clip.getX(), limited (low, clip.getY(), clip.getBottom()), clip.getRight(), limited (high, clip.getY(), clip.getBottom()));

        if (clip.isEmpty())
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

        // The pixels whose centres (p + 0.5) lie in the region and its
        // margin, within the clip.
        const auto left = limited (std::ceil (x0 - screenMargin - 0.5f), clip.getX(), clip.getRight());
        const auto right = limited (std::floor (x1 + screenMargin + 0.5f), clip.getX(), clip.getRight());
        const auto bottom = limited (std::ceil (y0 - screenMargin - 0.5f), clip.getY(), clip.getBottom());
        const auto top = limited (std::floor (y1 + screenMargin + 0.5f), clip.getY(), clip.getBottom());

        if (left >= right || bottom >= top)
            continue;

        for (int b = (bottom - clip.getY()) / band; b <= (top - 1 - clip.getY()) / band; ++b)
            addSpan (b, { left, right });
    }

    // Runs of bands become one rectangle per span while one draw of the
    // merged spans costs less than separate draws of each band's own.
    std::array<Span, spansPerBand> run {};
    int runCount = 0, runFrom = 0, runTo = 0;

    const auto emit = [&]
    {
        const int y = clip.getY() + runFrom * band;
        const int h = std::min (runTo * band, clip.getHeight()) - runFrom * band;

        for (int k = 0; k < runCount; ++k)
            out.push_back ({ run[static_cast<size_t> (k)].from, y, run[static_cast<size_t> (k)].to - run[static_cast<size_t> (k)].from, h });
    };

    for (int b = 0; b < bands; ++b)
    {
        auto& list = spans[static_cast<size_t> (b)];
        const int count = spanCount[static_cast<size_t> (b)];
        std::sort (list.begin(), list.begin() + count, [] (Span x, Span y)
                   { return x.from < y.from; });

        if (count > 0 && count == runCount)
        {
            const int runRows = (runTo - runFrom) * band, rows = band;
            long separate = static_cast<long> (count) * drawCostInPixels, merged = 0;
            std::array<Span, spansPerBand> joined {};

            for (int k = 0; k < count; ++k)
            {
                const auto a = run[static_cast<size_t> (k)], c = list[static_cast<size_t> (k)];
                joined[static_cast<size_t> (k)] = { std::min (a.from, c.from), std::max (a.to, c.to) };
                separate += static_cast<long> (a.to - a.from) * runRows + static_cast<long> (c.to - c.from) * rows;
                merged += static_cast<long> (joined[static_cast<size_t> (k)].to - joined[static_cast<size_t> (k)].from) * (runRows + rows);
            }

            if (merged <= separate)
            {
                run = joined;
                runTo = b + 1;
                continue;
            }
        }

        emit();
        std::copy (list.begin(), list.begin() + count, run.begin());
        runCount = count;
        runFrom = b;
        runTo = b + 1;
    }

    emit();
}
