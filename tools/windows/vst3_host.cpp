// kelvo_vst3_host.exe: a console VST3 host for the Windows smoke test, built
// on JUCE's own VST3 hosting. It scans a folder for Kelvo.vst3 as a host does,
// loads the plug-in, checks what a host sees of it (buses, the four
// parameters, pass-through audio, saved state, the editor), and unloads it.
//
//   kelvo_vst3_host.exe [--editor-flag FILE] [FOLDER]
//
// FOLDER is searched recursively; without it, JUCE's default VST3 folders
// (%LOCALAPPDATA%\Programs\Common\VST3 and %ProgramFiles%\Common Files\VST3),
// which is where an installed plug-in has to be found. With --editor-flag the
// editor window stays open until FILE exists (the smoke test grabs its picture
// meanwhile), for two minutes at most.
//
// Prints one PASS or FAIL line a check and "N passed, N failed"; the exit
// status is 0 when every check passed. Everything runs on the main thread,
// which is the message thread.

#include <juce_audio_processors/juce_audio_processors.h>

#include <windows.h>

#include <cmath>
#include <cstdio>

namespace
{
int passed = 0, failed = 0;

bool check (bool ok, const juce::String& what, const juce::String& detail = {})
{
    std::printf ("%s: %s%s\n", ok ? "PASS" : "FAIL", what.toRawUTF8(), detail.isEmpty() ? "" : (" (" + detail + ")").toRawUTF8());
    std::fflush (stdout);
    (ok ? passed : failed)++;
    return ok;
}

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr auto pluginFile = "Kelvo.vst3";
constexpr auto moduleName = L"Kelvo.vst3"; // the DLL's name once loaded

/** What a host sees of each parameter: its VST3 id is JUCE's hash of the
    parameter's own id (JUCE_USE_STUDIO_ONE_COMPATIBLE_PARAMETERS, the
    wrapper's default, clears the top bit); texts at both ends of the range and
    the default as a normalised value. These restate plugin/KelvoParameters.h
    and the parameters' text functions from the outside, as a host sees them. */
struct ExpectedParameter
{
    const char* id;
    const char* name;
    const char* lowestText;
    const char* highestText;
    float defaultValue; // normalised
};

const ExpectedParameter expectedParameters[] = {
    { "nominal", "Nominal", "-24db", "-6db", 6.0f / 18.0f }, // -18 dB on -24 .. -6
    { "damping", "Rise speed", "1", "10", 2.0f / 9.0f }, // 3 on 1 .. 10
    { "decay", "Decay speed", "1", "10", 4.0f / 9.0f }, // 5 on 1 .. 10
    { "stereo", "Stereo", "mono", "stereo", 0.0f },
};

/** The parameters JUCE's VST3 wrapper adds of its own. */
const juce::StringArray wrapperParameters { "Bypass", "Program" };

constexpr float nominalMinus12 = 12.0f / 18.0f; // -12 dB on -24 .. -6, normalised
constexpr float tolerance = 1.0e-4f; // a normalised value through the VST3 double

juce::String vst3Id (const char* id)
{
    return juce::String (static_cast<juce::uint32> (juce::String (id).hashCode()) & 0x7fffffffu);
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const char* id)
{
    for (auto* p : plugin.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
            if (hosted->getParameterID() == vst3Id (id))
                return p;

    return nullptr;
}

void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool checkParameters (juce::AudioPluginInstance& plugin)
{
    bool allOk = true;

    for (const auto& e : expectedParameters)
    {
        auto* p = findParameter (plugin, e.id);

        if (! check (p != nullptr, juce::String ("parameter \"") + e.id + "\" present", "VST3 id " + vst3Id (e.id)))
        {
            allOk = false;
            continue;
        }

        const auto name = p->getName (64);
        const auto low = p->getText (0.0f, 64), high = p->getText (1.0f, 64);
        const auto def = p->getDefaultValue();
        allOk &= check (name == e.name && low == e.lowestText && high == e.highestText && std::abs (def - e.defaultValue) < tolerance,
                        juce::String ("parameter \"") + e.id + "\" name, range and default",
                        "\"" + name + "\", " + low + " .. " + high + ", default " + juce::String (def, 4));
    }

    juce::StringArray others;

    for (auto* p : plugin.getParameters())
    {
        bool ours = false;

        for (const auto& e : expectedParameters)
            ours = ours || p == findParameter (plugin, e.id);

        if (! ours)
            others.add (p->getName (64));
    }

    bool onlyWrapper = true;

    for (const auto& name : others)
        onlyWrapper = onlyWrapper && wrapperParameters.contains (name);

    allOk &= check (onlyWrapper, "no other parameters than the wrapper's own", others.isEmpty() ? "none" : others.joinIntoString (", "));
    return allOk;
}

/** A stereo test signal: a different sine on each channel, so that a swap or
    a mix shows too. */
void fillSines (juce::AudioBuffer<float>& buffer, int blockIndex)
{
    const double frequencies[] = { 1000.0, 440.0 };
    const float amplitudes[] = { 0.5f, 0.25f };

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto t = (blockIndex * buffer.getNumSamples() + i) / sampleRate;
            buffer.setSample (ch, i, amplitudes[ch % 2] * (float) std::sin (juce::MathConstants<double>::twoPi * frequencies[ch % 2] * t));
        }
}

bool audioPassesThrough (juce::AudioPluginInstance& plugin)
{
    constexpr int blocks = 50; // about half a second of audio
    juce::AudioBuffer<float> buffer (2, blockSize), original (2, blockSize);
    juce::MidiBuffer midi;
    float largestDifference = 0.0f, peak = 0.0f;

    for (int b = 0; b < blocks; ++b)
    {
        fillSines (buffer, b);
        original.makeCopyOf (buffer);
        plugin.processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
            {
                largestDifference = juce::jmax (largestDifference, std::abs (buffer.getSample (ch, i) - original.getSample (ch, i)));
                peak = juce::jmax (peak, std::abs (buffer.getSample (ch, i)));
            }
    }

    return check (largestDifference == 0.0f && peak > 0.4f, "a stereo sine passes through unchanged", juce::String (blocks) + " blocks of " + juce::String (blockSize) + ", largest difference " + juce::String (largestDifference) + ", output peak " + juce::String (peak, 3));
}

/** One block of silence: how a parameter change set by the host reaches the
    plug-in's processor. */
void processSilence (juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    buffer.clear();
    plugin.processBlock (buffer, midi);
}

struct EditorWindow : juce::DocumentWindow
{
    explicit EditorWindow (juce::AudioProcessorEditor& editor)
        : DocumentWindow ("Kelvo VST3 editor", juce::Colours::black, 0)
    {
        setUsingNativeTitleBar (true);
        setContentNonOwned (&editor, true);
        centreWithSize (getWidth(), getHeight());
        setVisible (true);
    }
};

bool editorShows (juce::AudioPluginInstance& plugin, const juce::File& flag)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());

    if (! check (editor != nullptr, "the plug-in creates its editor"))
        return false;

    bool ok = true;

    {
        EditorWindow window (*editor);
        const auto deadline = juce::Time::getMillisecondCounter() + 30000; // first frames on a busy machine

        while (! editor->isShowing() && juce::Time::getMillisecondCounter() < deadline)
            pump (50);

        pump (500);
        ok = check (editor->isShowing() && editor->getWidth() > editor->getHeight() && editor->getHeight() > 100,
                    "the editor shows in a window",
                    juce::String (editor->getWidth()) + " x " + juce::String (editor->getHeight()));

        if (flag != juce::File())
        {
            std::printf ("editor shown, waiting for %s\n", flag.getFullPathName().toRawUTF8());
            std::fflush (stdout);
            const auto flagDeadline = juce::Time::getMillisecondCounter() + 120000; // the smoke test's grab

            while (! flag.existsAsFile() && juce::Time::getMillisecondCounter() < flagDeadline)
                pump (100);

            ok &= check (flag.existsAsFile(), "the editor stayed open until its picture was taken");
        }

        window.clearContentComponent();
    }

    editor.reset();
    pump (500); // the editor's OpenGL context and timers wind down
    return check (plugin.getActiveEditor() == nullptr, "the editor closes") && ok;
}

int run (const juce::StringArray& args)
{
    juce::File flag;
    juce::FileSearchPath folders;

    for (int i = 0; i < args.size(); ++i)
    {
        if (args[i] == "--editor-flag" && i + 1 < args.size())
            flag = juce::File (args[++i]);
        else
            folders.add (juce::File (args[i]));
    }

    juce::AudioPluginFormatManager formats;
    auto* vst3 = new juce::VST3PluginFormat();
    formats.addFormat (vst3);

    if (folders.getNumPaths() == 0)
        folders = vst3->getDefaultLocationsToSearch();

    // 1. The scan, as a host does it: every .vst3 file under the folders.
    juce::StringArray found;

    for (const auto& file : vst3->searchPathsForPlugins (folders, true, false))
        if (juce::File (file).getFileName() == pluginFile)
            found.add (file);

    if (! check (found.size() == 1 && found[0].endsWith (juce::String ("Kelvo.vst3\\Contents\\x86_64-win\\") + pluginFile),
                 "the scan finds one Kelvo.vst3 bundle",
                 folders.toString() + ": " + found.joinIntoString (", ")))
        return 1;

    juce::OwnedArray<juce::PluginDescription> types;
    vst3->findAllTypesForFile (types, found[0]);

    if (! check (types.size() == 1, "the bundle holds one plug-in", juce::String (types.size())))
        return 1;

    const auto& d = *types[0];
    check (d.name == "Kelvo" && d.manufacturerName == "Brimwork" && d.version == "1.0.0" && ! d.isInstrument
               && d.category.contains ("Analyzer"),
           "its description",
           d.name + " by " + d.manufacturerName + " " + d.version + ", " + d.category);

    // 2. An instance, its buses and parameters, and audio through it.
    juce::String error;
    auto plugin = formats.createPluginInstance (d, sampleRate, blockSize, error);

    if (! check (plugin != nullptr, "the plug-in loads", error))
        return 1;

    // So that the unload check at the end cannot pass by a wrong name.
    check (GetModuleHandleW (moduleName) != nullptr, "the plug-in's DLL is loaded as Kelvo.vst3");

    check (plugin->getBusCount (true) == 1 && plugin->getBusCount (false) == 1 && plugin->getMainBusNumInputChannels() == 2
               && plugin->getMainBusNumOutputChannels() == 2,
           "one stereo input bus and one stereo output bus",
           juce::String (plugin->getBusCount (true)) + " in (" + juce::String (plugin->getMainBusNumInputChannels()) + " channels), "
               + juce::String (plugin->getBusCount (false)) + " out (" + juce::String (plugin->getMainBusNumOutputChannels()) + " channels)");

    checkParameters (*plugin);

    plugin->setPlayConfigDetails (2, 2, sampleRate, blockSize);
    plugin->prepareToPlay (sampleRate, blockSize);
    audioPassesThrough (*plugin);

    // 3. A parameter set by the host, kept in the saved state, restored into a
    //    new instance.
    auto* nominal = findParameter (*plugin, "nominal");
    auto* stereo = findParameter (*plugin, "stereo");
    juce::MemoryBlock state;

    if (nominal != nullptr && stereo != nullptr)
    {
        nominal->setValue (nominalMinus12);
        stereo->setValue (1.0f);
        processSilence (*plugin);
        check (nominal->getCurrentValueAsText() == "-12db" && stereo->getCurrentValueAsText() == "stereo",
               "parameters set by the host",
               nominal->getCurrentValueAsText() + ", " + stereo->getCurrentValueAsText());
        plugin->getStateInformation (state);
    }

    check (state.getSize() > 0, "state saved", juce::String (state.getSize()) + " bytes");

    auto restored = formats.createPluginInstance (d, sampleRate, blockSize, error);

    if (! check (restored != nullptr, "a second instance loads", error))
        return 1;

    restored->setStateInformation (state.getData(), (int) state.getSize());
    auto* restoredNominal = findParameter (*restored, "nominal");
    auto* restoredStereo = findParameter (*restored, "stereo");
    check (restoredNominal != nullptr && restoredStereo != nullptr && std::abs (restoredNominal->getValue() - nominalMinus12) < tolerance
               && restoredStereo->getValue() > 0.5f,
           "the state loads into the new instance",
           restoredNominal == nullptr || restoredStereo == nullptr
               ? juce::String ("parameters missing")
               : restoredNominal->getCurrentValueAsText() + ", " + restoredStereo->getCurrentValueAsText());

    // 4. The editor, of the restored instance (two meters: Stereo is on).
    editorShows (*restored, flag);

    // 5. Unloading.
    plugin->releaseResources();
    plugin.reset();
    restored.reset();
    pump (200);
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    int status = 0;

    {
        // The message thread is this one; its shutdown deletes JUCE's cache of
        // opened plug-in modules, which unloads the DLL.
        juce::ScopedJuceInitialiser_GUI juce;
        status = run (args);
    }

    check (GetModuleHandleW (moduleName) == nullptr, "the plug-in's DLL is unloaded");
    std::printf ("%d passed, %d failed\n", passed, failed);
    std::fflush (stdout);
    return status == 0 && failed == 0 ? 0 : 1;
}
