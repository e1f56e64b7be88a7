// Render-thread time of one meter-window frame, mono (505 x 321) and stereo
// (1011 x 321), with glFinish so that the software rasteriser's work counts.
// Needs a display; bench/benchmarks.sh runs it under Xvfb beside the floor
// program's own frame timing (kelvo_gl_floor --frames).
// Usage: kelvo_frame_bench [rendering scale]   (default 1: a display scale
// such as 1.25 or 1.5, as JUCE's global scale factor)

#include "KelvoAudioProcessorEditor.h"
#include "MessagePump.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace
{
class TimedFrames : public KelvoAudioProcessorEditor
{
public:
    using KelvoAudioProcessorEditor::KelvoAudioProcessorEditor;

    void renderOpenGL() override
    {
        const auto start = juce::Time::getHighResolutionTicks();
        KelvoAudioProcessorEditor::renderOpenGL();
        juce::gl::glFinish();
        const auto ms = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start) * 1000.0;

        const std::lock_guard<std::mutex> lock (mutex);
        times.push_back (ms);
    }

    std::vector<double> take()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return std::exchange (times, {});
    }

private:
    std::mutex mutex;
    std::vector<double> times;
};

using TimedEditor = brimwork_attached<TimedFrames>;

int noXErrors (Display*, XErrorEvent*) { return 0; }

void measure (KelvoAudioProcessor& processor, bool stereo, bool moving, int frames)
{
    processor.parameterState.getParameter ("stereo")->setValueNotifyingHost (stereo ? 1.0f : 0.0f);
    TimedEditor editor (processor, processor.presets[0], processor.parameterInfos.data());
    editor.addToDesktop (0);
    editor.setVisible (true);

    // Settle (first frames compile shaders and upload the atlas), then measure.
    runMessageLoopFor (1000);
    editor.take();

    for (int i = 0; i < frames; ++i)
    {
        // Moving: a swing over most of the scale; still: the needles at rest.
        const auto phase = moving ? (float) i * 0.1f : 0.0f;
        editor.ballistics.needle[0] = 0.5f + 0.4f * std::sin (phase);
        editor.ballistics.needle[1] = 0.5f + 0.4f * std::cos (phase);
        runMessageLoopFor (33);
    }

    auto times = editor.take();
    const juce::String label = juce::String (stereo ? "stereo" : "mono") + (moving ? "" : "-still");
    std::sort (times.begin(), times.end());
    double sum = 0;
    for (auto t : times)
        sum += t;

    if (times.empty())
    {
        std::printf ("%s no frames drawn\n", label.toRawUTF8());
        return;
    }

    std::printf ("%-12s %4d x %3d  frames %4zu  mean %6.2f ms  median %6.2f ms  95%% %6.2f ms\n",
                 label.toRawUTF8(),
                 editor.getWidth(),
                 editor.getHeight(),
                 times.size(),
                 sum / (double) times.size(),
                 times[times.size() / 2],
                 times[times.size() * 95 / 100]);
}
} // namespace

int main (int argc, char** argv)
{
    const double renderingScale = argc > 1 ? std::atof (argv[1]) : 1.0;

    if (! (renderingScale >= 0.5 && renderingScale <= 4.0)) // the scales displays come with, and some room
    {
        std::fprintf (stderr, "usage: kelvo_frame_bench [rendering scale, 0.5 to 4]\n");
        return 2;
    }

    XInitThreads();
    XSetErrorHandler (noXErrors);

    const auto appData = juce::File::createTempFile ("kelvo-bench");
    appData.createDirectory();
    setenv ("XDG_CONFIG_HOME", appData.getFullPathName().toRawUTF8(), 1);

    {
        juce::ScopedJuceInitialiser_GUI juce;
        juce::Desktop::getInstance().setGlobalScaleFactor (static_cast<float> (renderingScale));
        KelvoAudioProcessor processor;
        std::printf ("render-thread time per frame (glFinish included), 30 frames per second requested, rendering scale %g\n", renderingScale);
        for (const bool stereo : { false, true })
            for (const bool moving : { true, false })
                measure (processor, stereo, moving, 150);
    }

    appData.deleteRecursively();
    return 0;
}
