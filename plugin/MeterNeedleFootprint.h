#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

/** Where on a meter the needle and its shadow can change a pixel.

    The meter program leaves a pixel at its face colour unless the atlas's
    needle or shadow picture holds something other than black within the
    texel footprint of that pixel's needle coordinates, in the rows where the
    faces let a needle show. This class finds
    those places in the atlas once, as rectangles in needle coordinates, and
    per frame turns them into screen rectangles for the needle's angle, so
    that only they are shaded again over a face drawn earlier without needle.

    Built on the render thread at context creation; used there per frame.
*/
class MeterNeedleFootprint
{
public:
    /** The meter atlas's grid: one face cell in pixels, and the column of the
        needle pictures (needle on the first row, shadow on the second), each
        a square one cell high. */
    static constexpr int cellWidth = 800, cellHeight = 475, needleColumn = 3;
    /** The faces' row that says where on a face the needle and its shadow show. */
    static constexpr int idsRow = 3;
    /** Width over height of one meter face (32:19). */
    static constexpr float faceAspect = static_cast<float> (cellWidth) / static_cast<float> (cellHeight);

    /** One meter quad on the drawing surface, and where its points fall in
        the needle picture: the meter program's vertex stage on the CPU. */
    struct Placement
    {
        // Device pixels from the lower left: x0 + a.x * xs, y0 + a.y * ys for
        // the quad corner a.
        float x0 = 0.0f, xs = 1.0f, y0 = 0.0f, ys = 1.0f;
        // Across the face, before turning: a.x * kx + cx.
        float kx = 1.0f, cx = 0.0f;
        float pivot = 0.1f;
        // The needle's angle, as its cosine and sine.
        float cosine = 1.0f, sine = 0.0f;

        /** The first (second = false) or second meter's quad for the program's
            uniforms on a surface of width x height device pixels. */
        static Placement forMeter (bool second, float morph, float stereoinv, float banner, float rotation, int width, int height) noexcept;

        /** The device pixel position of needle-picture point m. */
        juce::Point<float> pixelOf (juce::Point<float> m) const noexcept;
    };

    /** The places in the meter atlas (as decoded, top row first). A picture
        that is not the atlas gives an empty footprint. */
    static MeterNeedleFootprint fromAtlas (const juce::Image& atlas);

    /** Without a footprint every pixel counts as reached. */
    bool isEmpty() const noexcept { return regions.empty(); }

    /** Rectangles inside `clip` (device pixels, lower left origin) that hold
        every pixel of the meter the needle or its shadow reaches at the
        placement's angle, in horizontal bands. Replaces `out`, which keeps
        its capacity (reserve maximumRectangles: then nothing is allocated). */
    void cover (const Placement& placement, juce::Rectangle<int> clip, std::vector<juce::Rectangle<int>>& out);

    /** Band height in device pixels (at least; taller surfaces get taller
        bands). Neighbouring bands may be drawn as one rectangle. */
    static constexpr int bandHeight = 4;
    /** Bands and separate spans per band kept at most. */
    static constexpr int maximumBands = 256, spansPerBand = 3;
    static constexpr int maximumRectangles = maximumBands * spansPerBand;

private:
    struct Span
    {
        int from, to;
    };

    void addSpan (int band, Span span) noexcept;

    std::vector<juce::Rectangle<float>> regions; // needle coordinates
    juce::Range<float> shownRows; // of a face, from its top
    std::array<std::array<Span, spansPerBand>, maximumBands> spans {};
    std::array<int, maximumBands> spanCount {};
};
