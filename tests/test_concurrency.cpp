// All three threads at once, as in a host: the audio thread runs processBlock
// without pause (and automates "decay", as hosts do from the audio thread), the
// message thread runs the real meter window's timer, edits parameters and
// saves and restores the state, and the window's render thread draws. Built
// into the ThreadSanitizer run of tools/sanitize.sh, where any data race fails it.

#include "GLTestWindow.h"
#include "KelvoAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
/** A sine whose period divides the block, so every block's mean square is
    exactly peak^2 / 2. */
constexpr int blockSize = 512;
constexpr int samplesPerPeriod = 64; // 750 Hz at 48 kHz

/** The audio side: a thread calling processBlock as fast as it can. */
class AudioThread
{
public:
    explicit AudioThread (KelvoAudioProcessor& p)
        : processor (p)
    {
        thread = std::thread ([this]
                              { run(); });
    }

    ~AudioThread() { stop(); }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    std::atomic<float> peak { 0.5f };
    std::atomic<bool> automateDecay { true };
    std::atomic<int> blocks { 0 };

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        auto* decay = processor.parameterState.getParameter ("decay");

        while (running)
        {
            const float p = peak;

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (c, i, p * std::sin (juce::MathConstants<float>::twoPi * (float) i / (float) samplesPerPeriod));

            processor.processBlock (buffer, midi);
            const int n = ++blocks;

            // Host automation arrives on the audio thread: a new decay speed every 64 blocks.
            if (automateDecay && n % 64 == 0)
                decay->setValueNotifyingHost (decay->convertTo0to1 ((float) (1 + (n / 64) % 10)));
        }
    }

    KelvoAudioProcessor& processor;
    std::atomic<bool> running { true };
    std::thread thread;
};

void setParameter (KelvoAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameterState.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** A needle, lamp or transition value that can be drawn. smoothDamp keeps its
    momentum when the target turns, so a value may pass 0 or 1 for a moment
    (the needle by a few hundredths when "nominal" drops while it rises);
    half the scale beyond either end is garbage, not ballistics. */
bool isSane (float value)
{
    return std::isfinite (value) && value >= -0.5f && value <= 1.5f;
}
} // namespace

TEST (Concurrency, AudioMessageAndRenderThreadsTogether)
{
    SKIP_WITHOUT_DISPLAY();
    ScopedAppDataFolder appData;
    auto processor = makeProcessor();
    processor->setPlayConfigDetails (2, 2, 48000.0, blockSize);
    processor->prepareToPlay (48000.0, blockSize);

    std::unique_ptr<KelvoAudioProcessorEditor> editor (dynamic_cast<KelvoAudioProcessorEditor*> (processor->createEditor()));
    ASSERT_NE (editor, nullptr);
    editor->addToDesktop (0);
    editor->setVisible (true);
    ASSERT_TRUE (pumpUntil ([&]
                            { return editor->getRenderScale() > 0.0f; }))
        << "no frame drawn";

    AudioThread audio (*processor);
    const auto programName = processor->getProgramName (4);

    // About two seconds of everything at once: 10 ms of the message loop (timer
    // ticks and frame requests), then an edit; state saved and restored every 100 ms.
    for (int step = 0; step < 200; ++step)
    {
        pumpFor (10);

        setParameter (*processor, "nominal", (float) (-24 + step % 19));
        setParameter (*processor, "damping", (float) (1 + step % 10));

        if (step % 30 == 0)
            setParameter (*processor, "stereo", (step / 30) % 2 == 0 ? 1.0f : 0.0f);

        if (step % 10 == 5)
        {
            juce::MemoryBlock state;
            processor->getStateInformation (state);
            processor->setStateInformation (state.getData(), (int) state.getSize());
        }

        if (step == 100)
            processor->setCurrentProgram (4);

        for (size_t side = 0; side < 2; ++side)
        {
            ASSERT_TRUE (isSane (editor->ballistics.needle[side])) << "step " << step << " needle " << side << " " << editor->ballistics.needle[side].load();
            ASSERT_TRUE (isSane (editor->ballistics.lamp[side])) << "step " << step << " lamp " << side;
        }
        ASSERT_TRUE (isSane (editor->ballistics.morph)) << "step " << step;
    }

    // Settle with fixed values: mono, nominal -18 dB, a sine of peak 0.1. The
    // needle must come to RMS x gain = (0.1 / sqrt 2) x 10^(18/20) = 0.5617.
    audio.automateDecay = false;
    setParameter (*processor, "stereo", 0.0f);
    setParameter (*processor, "nominal", -18.0f);
    setParameter (*processor, "damping", 3.0f);
    setParameter (*processor, "decay", 5.0f);
    audio.peak = 0.1f;

    // 60 ticks (2 s of ballistics; rise 0.15 s and decay 0.25 s of smoothing
    // settle well within), each after the audio thread has delivered more
    // blocks: counted in ticks, not seconds, so a loaded machine or a
    // sanitized build that runs the window's timer late still settles.
    for (int tick = 0; tick < 60; ++tick)
    {
        const int before = audio.blocks;
        ASSERT_TRUE (pumpUntil ([&]
                                { return audio.blocks > before + 1; },
                                30000))
            << "the audio thread stopped at tick " << tick;
        editor->timerCallback();
    }

    const float expected = 0.1f / std::sqrt (2.0f) * std::pow (10.0f, 18.0f / 20.0f);
    EXPECT_NEAR (editor->ballistics.needle[0].load(), expected, 0.01f);

    audio.stop();
    EXPECT_GT (audio.blocks.load(), 100);

    // No state lost: the current slot holds the parameters' values, the window's
    // mirrors follow them, the program kept its place and name, and a state
    // round trip into a fresh processor gives the same bytes.
    EXPECT_EQ (processor->getCurrentProgram(), 4);
    EXPECT_EQ (processor->getProgramName (4), programName);
    const auto& slot = processor->presets[4];

    for (int i = 0; i < processor->numParameters; ++i)
    {
        const auto& info = processor->parameterInfos[(size_t) i];
        const float value = parameterValue (*processor, info.id);
        EXPECT_FLOAT_EQ (slot.values[(size_t) i], value) << info.id;
        EXPECT_FLOAT_EQ (editor->parameterMirrors[(size_t) i].value, value) << info.id;
    }

    juce::MemoryBlock state, again;
    processor->getStateInformation (state);
    auto restored = makeProcessor();
    restored->setStateInformation (state.getData(), (int) state.getSize());
    restored->getStateInformation (again);
    EXPECT_EQ (state, again);
    EXPECT_TRUE (restored->getLogText().trim().isEmpty()) << restored->getLogText();
}

TEST (Concurrency, WindowsCloseWhileAHostAutomates)
{
    // A host may set parameters from its audio thread at any moment, also while
    // the user closes the meter window (or its settings window), whose detach()
    // removes their parameter listeners on the message thread.
    SKIP_WITHOUT_DISPLAY();
    ScopedAppDataFolder appData;
    auto processor = makeProcessor();

    std::atomic<bool> automating { true };
    std::atomic<int> changes { 0 };
    std::thread host ([&]
                      {
                          for (int n = 0; automating; ++n)
                          {
                              for (const auto& d : KelvoParameters::declarations)
                              {
                                  auto* parameter = processor->parameterState.getParameter (d.id);
                                  parameter->setValueNotifyingHost (static_cast<float> (n % 7) / 6.0f);
                              }

                              ++changes;
                          } });

    for (int window = 0; window < 10; ++window)
    {
        std::unique_ptr<KelvoAudioProcessorEditor> editor (dynamic_cast<KelvoAudioProcessorEditor*> (processor->createEditor()));
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (0);
        editor->setVisible (true);

        if (window % 2 == 1)
            editor->toggleSettingsWindow();

        const int before = changes;
        ASSERT_TRUE (pumpUntil ([&]
                                { return changes > before + 10; }))
            << "the host thread stopped";
        editor.reset();
        EXPECT_EQ (processor->settingsWindow, nullptr);
    }

    automating = false;
    host.join();

    // The current slot followed every change and agrees with the parameters.
    for (size_t i = 0; i < KelvoParameters::count; ++i)
        EXPECT_EQ (processor->presets[0].values[i].load(), parameterValue (*processor, KelvoParameters::declarations[i].id));
}
