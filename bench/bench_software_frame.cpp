// What a tick of the meter window costs the message thread on a display
// without OpenGL (MeterSoftwareFrame::draw, from the real atlas), beside the
// software floor's own tick: one juce::Image the window's size painted from
// the atlas's face cell (bench/gl_floor.cpp --software). Windows: mono
// 505 x 321, stereo 1011 x 321 and mono at window scale 3 (1515 x 963).
//   faces:   the faces drawn again (a new size, or a transition step)
//   needles: the needles moved (every tick while a signal plays)
//   lamp:    a lamp's brightness changed with the needle moving
//   still:   nothing changed (a tick at rest)
// Usage: kelvo_software_bench [Google Benchmark flags]

#include "MeterNeedleFootprint.h"
#include "MeterSoftwareFrame.h"

#include <BinaryData.h>
#include <benchmark/benchmark.h>

#include <memory>

namespace
{
struct Window
{
    int width, height;
    bool stereo;
};
// The windows above, each with the banner strip's 21 pixels at its scale.
constexpr Window windows[] = { { 505, 321, false }, { 1011, 321, true }, { 1515, 963, false } };
constexpr int stripPixels = 21;

const juce::Image& atlas()
{
    static const auto picture = juce::ImageFileFormat::loadFrom (BinaryData::map_png, BinaryData::map_pngSize);
    return picture;
}

std::shared_ptr<const MeterRaster> raster()
{
    static const auto made = std::make_shared<const MeterRaster> (atlas());
    return made;
}

const MeterNeedleFootprint& footprint()
{
    static const auto found = MeterNeedleFootprint::fromAtlas (atlas());
    return found;
}

/** The meters as the window sets them, at needle value `needle` and lamp `lamp`. */
MeterSoftwareFrame::Meters metersFor (const Window& w, float needle, float lamp, float banner)
{
    const float morph = w.stereo ? 1.0f : 0.0f;
    MeterSoftwareFrame::Meters m;
    auto& first = m.meter[0];
    first.stereo = morph;
    first.stereoinv = 2.0f - 1.0f / (0.5f * morph + 0.5f);
    first.banner = banner;
    first.peak = lamp;
    first.rotation = (1.47f - 0.025f * morph) * (needle - 0.5f);
    m.meter[1] = first;
    m.meter[1].right = 1.0f;
    m.meter[1].rotation = (needle - 0.5f) * 1.445f;
    m.twoMeters = w.stereo;
    m.firstMeterEnd = w.stereo ? (w.width + 1) / 2 : w.width;
    m.area = { 0, 0, w.width, w.height };
    return m;
}

float stripOf (const Window& w, int scale)
{
    return static_cast<float> (stripPixels * scale) / static_cast<float> (w.height);
}

void label (benchmark::State& state, const Window& w)
{
    state.SetLabel (std::to_string (w.width) + "x" + std::to_string (w.height));
}

void faces (benchmark::State& state)
{
    const auto& w = windows[state.range (0)];
    MeterSoftwareFrame frame (raster(), footprint());
    const int scale = w.height / 321;
    bool other = false;

    for (auto _ : state)
    {
        // A strip a pixel taller every other tick: the faces' place changes.
        other = ! other;
        const float banner = static_cast<float> (stripPixels * scale + (other ? 1 : 0)) / static_cast<float> (w.height);
        benchmark::DoNotOptimize (frame.draw (metersFor (w, 0.4f, 0.0f, banner), w.width, w.height));
    }

    label (state, w);
}

/** The needles moving as they follow music from one tick to the next, and
    with `lampToo` a lamp's brightness changing as well. */
void moving (benchmark::State& state, bool lampToo)
{
    const auto& w = windows[state.range (0)];
    MeterSoftwareFrame frame (raster(), footprint());
    const auto banner = stripOf (w, w.height / 321);
    frame.draw (metersFor (w, 0.4f, 0.0f, banner), w.width, w.height);
    float needle = 0.4f, brightness = lampToo ? 0.1f : 0.0f;

    for (auto _ : state)
    {
        needle = needle > 0.6f ? 0.4f : needle + 0.01f;

        if (lampToo)
            brightness = brightness > 0.9f ? 0.1f : brightness + 0.05f;

        benchmark::DoNotOptimize (frame.draw (metersFor (w, needle, brightness, banner), w.width, w.height));
    }

    label (state, w);
}

void still (benchmark::State& state)
{
    const auto& w = windows[state.range (0)];
    MeterSoftwareFrame frame (raster(), footprint());
    const auto meters = metersFor (w, 0.4f, 0.0f, stripOf (w, w.height / 321));
    frame.draw (meters, w.width, w.height);

    for (auto _ : state)
        benchmark::DoNotOptimize (frame.draw (meters, w.width, w.height));

    label (state, w);
}

/** The software floor's tick: the face cell drawn over the whole window. */
void softwareFloor (benchmark::State& state)
{
    const auto& w = windows[state.range (0)];
    const auto cell = atlas().getClippedImage ({ MeterNeedleFootprint::cellWidth * 2, 0, MeterNeedleFootprint::cellWidth, MeterNeedleFootprint::cellHeight });
    juce::Image target (juce::Image::RGB, w.width, w.height, true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        juce::Graphics g (target);
        g.drawImage (cell, target.getBounds().toFloat());
    }

    label (state, w);
}

BENCHMARK (faces)->DenseRange (0, 2)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (moving, needles, false)->DenseRange (0, 2)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (moving, lamp, true)->DenseRange (0, 2)->Unit (benchmark::kMillisecond);
BENCHMARK (still)->DenseRange (0, 2)->Unit (benchmark::kMillisecond);
BENCHMARK (softwareFloor)->DenseRange (0, 2)->Unit (benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
