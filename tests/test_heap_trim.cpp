// Giving freed memory back to the system (glibc's malloc_trim) holds the
// allocator's locks over the whole heap of the process: the standalone
// application does it for its own heap after start-up; a plug-in never does
// it to its host's.

#include "GLTestWindow.h"
#include "KelvoAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>

namespace
{
std::atomic<int> heapTrims { 0 };
} // namespace

#if defined(__GLIBC__)
// Counts the calls, then does what the C library does (this program's
// definition comes before the library's for every caller in the process).
extern "C" int malloc_trim (size_t pad)
{
    ++heapTrims;
    using Trim = int (*) (size_t);
    static const auto next = reinterpret_cast<Trim> (dlsym (RTLD_NEXT, "malloc_trim"));
    return next != nullptr ? next (pad) : 0;
}
#endif

TEST (HeapTrim, OnlyTheStandaloneGivesMemoryBack)
{
#if ! defined(__GLIBC__)
    GTEST_SKIP() << "giving memory back is glibc's";
#endif
    SKIP_WITHOUT_DISPLAY();
    ScopedAppDataFolder appData;

    for (const auto wrapper : { juce::AudioProcessor::wrapperType_Standalone,
                                juce::AudioProcessor::wrapperType_VST3,
                                juce::AudioProcessor::wrapperType_LV2 })
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
        auto processor = makeProcessor();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        ASSERT_EQ (processor->wrapperType, wrapper);

        const int before = heapTrims;
        auto editor = std::make_unique<Capturing<KelvoAudioProcessorEditor>> (*processor, processor->presets[0], processor->parameterInfos.data());
        editor->addToDesktop (0);
        editor->setVisible (true);

        // The frames after which the standalone gives memory back: the
        // second, and the first restored from each layer.
        ASSERT_TRUE (pumpUntil ([&]
                                { return editor->framesOverLayers.load() >= 3; },
                                30000));
        editor.reset();

        if (wrapper == juce::AudioProcessor::wrapperType_Standalone)
            EXPECT_GE (heapTrims - before, 1);
        else
            EXPECT_EQ (heapTrims - before, 0) << "a plug-in trimmed its host's heap (wrapper " << wrapper << ")";
    }
}
