#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>

/** The meter program (KelvoMeterShaders) on the CPU, for a window that
    cannot draw with OpenGL: the same uniforms, the same arithmetic per pixel
    centre and the same reads of the atlas (bilinear, edges clamped), so that
    both paths give the same picture.

    Targets are juce::Image::RGB pictures of the viewport's size (top row
    first); areas are device pixels with a lower left origin, as the
    program's viewport and scissor boxes are.

    Reads the atlas only: any thread, several at once (one per target).
*/
class MeterRaster
{
public:
    /** One meter quad's uniforms, as the window sets them for the program. */
    struct Uniforms
    {
        float rotation = 0.0f, peak = 0.0f, right = 0.0f, stereo = 0.0f, stereoinv = 1.0f, banner = 0.0f;
        /** "place": the meters' area in the viewport as a scale (x, y) and
            an offset (z, w) of normalised device coordinates. */
        float placeX = 1.0f, placeY = 1.0f, placeZ = 0.0f, placeW = 0.0f;
    };

    /** Draws from `atlas` as decoded (top row first); JUCE's texture of it is
        the same picture with its rows the other way up. */
    explicit MeterRaster (juce::Image atlas);

    /** The lamp brightness as the program shows it: unlit up to 0.001, lit
        from 0.999, the value itself between (every value it draws alike is
        one value here). Any thread. */
    static float faceLamp (float peak) noexcept;
    /** Whether the program mixes the single face into the first meter of a
        pair at this transition value. Any thread. */
    static bool isMidTransition (float morph) noexcept;

    /** False for a picture too small to be the atlas: nothing is drawn. */
    bool isValid() const noexcept { return valid; }

    enum class Needle
    {
        off, // the face alone: what the program draws with the needle turned off the face
        on
    };

    /** Shades the pixels of `area` that the meter's quad covers, as the
        program does, into `target`. With `faceColours` (a picture of the
        target's size drawn before with Needle::off) the face's colour is read
        from there instead of from the atlas. */
    void shade (juce::Image& target, juce::Rectangle<int> area, const Uniforms&, Needle, const juce::Image* faceColours = nullptr) const;

private:
    struct Rgb
    {
        float r, g, b;
    };
    /** The two texel rows a read at t blends, and their weight: the same for
        every pixel of a target row that reads the faces' rows. */
    struct Row
    {
        const juce::uint8* low;
        const juce::uint8* high;
        float weight;
    };
    /** The same across: the two texel columns a read at s blends (byte
        offsets in a row) and their weight. */
    struct Column
    {
        int left, right;
        float weight;
    };
    Row rowAt (float t) const noexcept;
    Column columnAt (float s) const noexcept;
    /** texture (kelvotex, (s, t)) with GL_LINEAR and GL_CLAMP_TO_EDGE, s and t given as their texels. */
    Rgb sample (const Row&, const Column&) const noexcept;
    Rgb sample (float s, float t) const noexcept { return sample (rowAt (t), columnAt (s)); }

    juce::Image atlas;
    std::unique_ptr<juce::Image::BitmapData> bitmap;
    bool valid = false;
    int width = 0, height = 0;
    int red = 0, green = 0, blue = 0; // byte offsets in a pixel

    JUCE_DECLARE_NON_COPYABLE (MeterRaster)
};
