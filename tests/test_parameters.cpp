/*
 * Checks a newly made processor as a host meets it: accepted bus layouts, the four parameters with
 * their texts, and the twenty program slots. Settings are read from the application data folder
 * while the processor is built, so a temporary folder has to be in place first or saved defaults
 * could change the expected numbers. Parameters hold the live values and slots hold stored ones: a
 * parameter change is written into the current slot, and switching programs pushes a slot's values
 * back to the parameters. A slot's values are indexed in the order nominal, damping, decay,
 * stereo.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using Set = juce::AudioChannelSet;

juce::AudioProcessor::BusesLayout layout (std::vector<Set> inputs, std::vector<Set> outputs)
{
    juce::AudioProcessor::BusesLayout result;
    // An empty vector adds nothing, so the "no input bus" case gets a layout without any input bus
    // rather than a disabled one.
    result.inputBuses.addArray (inputs.data(), (int) inputs.size());
    result.outputBuses.addArray (outputs.data(), (int) outputs.size());
    return result;
}
} // namespace

TEST (Parameters, BusLayouts)
{
    // Declared before the processor so that it is destroyed after it: the processor still writes
    // its settings while closing.
    ScopedAppDataFolder appData;
    auto processor = makeProcessor();

    struct Case
    {
        const char* what;
        juce::AudioProcessor::BusesLayout layout;
        bool supported;
    };

    const Case cases[] = {
        { "mono in, mono out", layout ({ Set::mono() }, { Set::mono() }), true },
        { "stereo in, stereo out", layout ({ Set::stereo() }, { Set::stereo() }), true },
        { "stereo in, mono out", layout ({ Set::stereo() }, { Set::mono() }), false },
        { "mono in, stereo out", layout ({ Set::mono() }, { Set::stereo() }), false },
        { "no input bus", layout ({}, { Set::stereo() }), false },
        { "3 channels", layout ({ Set::createLCR() }, { Set::createLCR() }), false },
        { "5.1", layout ({ Set::create5point1() }, { Set::create5point1() }), false },
    };

    // Asking about a layout does not apply it, so the channel counts checked below are still those
    // of the default stereo buses.
    for (const auto& c : cases)
        EXPECT_EQ (processor->isBusesLayoutSupported (c.layout), c.supported) << c.what;

    EXPECT_EQ (processor->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor->getMainBusNumOutputChannels(), 2);
}

TEST (Parameters, IdsNamesRangesAndDefaults)
{
    ScopedAppDataFolder appData;
    auto processor = makeProcessor();

    struct Expected
    {
        const char* id;
        const char* name;
        float minimum, maximum, defaultValue;
        // The kind as a plain number: 1 for the three ranged parameters, 2 for the stereo switch.
        int kind;
    };

    // Row order matters, because one index walks this table, the host's parameter list and
    // parameterInfos together. The values are spelled out here instead of taken from
    // KelvoParameters::declarations, so an accidental edit of that table fails this test.
    const Expected expected[] = {
        { "nominal", "Nominal", -24, -6, -18, 1 },
        { "damping", "Rise speed", 1, 10, 3, 1 },
        { "decay", "Decay speed", 1, 10, 5, 1 },
        { "stereo", "Stereo", 0, 1, 0, 2 },
    };

    const auto& parameters = processor->getParameters();
    // A fatal check, since the loop below indexes four entries without testing the size again.
    ASSERT_EQ (parameters.size(), 4);

    for (size_t i = 0; i < 4; ++i)
    {
        const auto& e = expected[i];
        const auto& info = processor->parameterInfos[i];
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[(int) i]);
        ASSERT_NE (parameter, nullptr);

        EXPECT_EQ (parameter->getParameterID(), e.id);
        EXPECT_EQ (parameter->getName (100), e.name);
        EXPECT_EQ (parameter->getVersionHint(), 1);
        EXPECT_FLOAT_EQ (parameter->getNormalisableRange().start, e.minimum);
        EXPECT_FLOAT_EQ (parameter->getNormalisableRange().end, e.maximum);
        EXPECT_FLOAT_EQ (parameterValue (*processor, e.id), e.defaultValue);

        EXPECT_EQ (info.id, e.id);
        EXPECT_EQ (info.name, e.name);
        EXPECT_FLOAT_EQ (info.minimum, e.minimum);
        EXPECT_FLOAT_EQ (info.maximum, e.maximum);
        EXPECT_FLOAT_EQ (info.defaultValue, e.defaultValue);
        EXPECT_EQ (info.kind, e.kind);
    }

    EXPECT_EQ (processor->getName(), "Kelvo");
    EXPECT_EQ (processor->getNumPrograms(), 20);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_TRUE (processor->hasEditor());
    EXPECT_FALSE (processor->acceptsMidi());
    EXPECT_FALSE (processor->producesMidi());
    EXPECT_FALSE (processor->isMidiEffect());
    EXPECT_EQ (processor->getTailLengthSeconds(), 0.0);
}

TEST (Parameters, TheDeclarationTableIsWhatAHostSees)
{
    // Walks the one parameter table against the host's view of the processor:
    // the same ids, names, ranges, defaults and kinds, every whole value's text
    // read back as that value, and the tables built from it in the same order.
    ScopedAppDataFolder appData;
    auto processor = makeProcessor();
    const auto& parameters = processor->getParameters();
    ASSERT_EQ (static_cast<size_t> (parameters.size()), KelvoParameters::count);

    for (size_t i = 0; i < KelvoParameters::count; ++i)
    {
        const auto& d = KelvoParameters::declarations[i];
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[(int) i]);
        ASSERT_NE (parameter, nullptr);

        EXPECT_EQ (parameter->getParameterID(), d.id);
        EXPECT_EQ (parameter->getName (100), d.name);
        EXPECT_EQ (parameter->getNormalisableRange().start, d.minimum);
        EXPECT_EQ (parameter->getNormalisableRange().end, d.maximum);
        // getDefaultValue() is normalised to 0..1, so it is converted back to plain units before
        // the comparison. The comparison is exact: the round trip must return the declared number
        // itself.
        EXPECT_EQ (parameter->convertFrom0to1 (parameter->getDefaultValue()), d.defaultValue) << d.id;
        EXPECT_EQ (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr, d.kind == ParameterInfo::onOff) << d.id;

        // Whole numbers this small are exact in float, so adding 1 reaches the maximum without
        // drift. For nominal, -24 to -6 gives 19 values, both ends included.
        for (float v = d.minimum; v <= d.maximum; v += 1.0f)
        {
            const auto text = parameter->getText (parameter->convertTo0to1 (v), 100);
            EXPECT_EQ (parameter->convertFrom0to1 (parameter->getValueForText (text)), v) << d.id << " \"" << text << '"';
        }

        EXPECT_EQ (processor->parameterInfos[i].id, d.id);
        EXPECT_EQ (processor->parameterInfos[i].kind, d.kind);
        // A Preset built on its own, without a processor, must already hold the declared defaults.
        EXPECT_EQ (Preset().values[i].load(), d.defaultValue) << d.id;
    }
}

TEST (Parameters, NominalText)
{
    ScopedAppDataFolder appData;
    auto processor = makeProcessor();
    auto* nominal = processor->parameterState.getParameter ("nominal");

    EXPECT_EQ (nominal->getText (nominal->convertTo0to1 (-18.0f), 100), "-18db");
    EXPECT_EQ (nominal->getText (nominal->convertTo0to1 (-6.0f), 100), "-6db");

    // Leading blanks are skipped, the number ends at the first character that cannot belong to it,
    // and the result is clamped to -24..-6. So "-7.9" gives -7 and "-30" gives -24. Text without a
    // usable number ends at -6, just as "0" does, because zero lies above the range.
    const std::pair<const char*, float> cases[] = {
        { "-12db", -12 },
        { "-30", -24 },
        { "0", -6 },
        { "-5", -6 },
        { "db", -6 },
        { "", -6 },
        { "  \t-20 dB", -20 },
        { "+5", -6 },
        { "-7.9", -7 },
        { "--12", -6 },
        { "- 12", -6 },
        // Beyond int's range: clamped, never undefined.
        { "-99999999999999999999999", -24 },
        { "99999999999999999999999", -6 },
    };

    for (const auto& [text, value] : cases)
        EXPECT_FLOAT_EQ (nominal->convertFrom0to1 (nominal->getValueForText (text)), value) << '"' << text << '"';
}

TEST (Parameters, StereoText)
{
    ScopedAppDataFolder appData;
    auto processor = makeProcessor();
    auto* stereo = processor->parameterState.getParameter ("stereo");

    EXPECT_EQ (stereo->getText (1.0f, 100), "stereo");
    EXPECT_EQ (stereo->getText (0.0f, 100), "mono");

    // Text that is not recognised means on, including the empty string and, perhaps unexpectedly,
    // "false". Letter case does not matter for mono.
    const std::pair<const char*, bool> cases[] = {
        { "stereo", true },
        { "Mono", false },
        { "on", true },
        { "off", false },
        { "1", true },
        { "0", false },
        { "false", true },
        { "", true },
        { "MONO", false },
        { "xyz", true },
        { "10", true },
        { "FFF", false },
    };

    for (const auto& [text, on] : cases)
        EXPECT_EQ (stereo->getValueForText (text) > 0.5f, on) << '"' << text << '"';
}

TEST (Parameters, ParameterChangesLandInTheCurrentSlot)
{
    ScopedAppDataFolder appData;
    auto processor = makeProcessor();
    auto* decay = processor->parameterState.getParameter ("decay");

    // The setter takes a normalised value, hence the conversion of 9. The slot is read straight
    // afterwards, so the change has to be stored within this call and not later on another thread.
    decay->setValueNotifyingHost (decay->convertTo0to1 (9.0f));
    EXPECT_FLOAT_EQ (processor->presets[0].values[2], 9.0f);
    EXPECT_FLOAT_EQ (processor->presets[1].values[2], 5.0f);

    // An id that is not one of ours changes nothing.
    processor->parameterChanged ("volume", 2.0f);
    // The loop must take the slots by reference: slot 0 is recognised by its address, which a copy
    // would not share.
    for (const auto& preset : processor->presets)
        EXPECT_FLOAT_EQ (preset.values[2], &preset == &processor->presets[0] ? 9.0f : 5.0f);
}

TEST (Programs, SlotsStartFromTheDefaults)
{
    ScopedAppDataFolder appData;
    auto processor = makeProcessor();

    EXPECT_EQ (processor->getProgramName (0), "Default");

    // The number in the name is the slot index, so slot 4 is "Program 4", the name that the undo
    // step shows after a switch.
    for (int p = 1; p < 20; ++p)
        EXPECT_EQ (processor->getProgramName (p), "Program " + juce::String (p));

    const float defaults[] = { -18, 3, 5, 0 };

    for (const auto& preset : processor->presets)
        for (size_t i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ (preset.values[i], defaults[i]);
}

TEST (Programs, SwitchingPushesTheSlotAndNamesTheUndoStep)
{
    ScopedAppDataFolder appData;
    auto processor = makeProcessor();
    // Written directly into the slot, past the parameters, so the live values stay at their
    // defaults until program 4 is selected.
    processor->presets[4].values[0] = -10.0f;
    processor->presets[4].values[3] = 1.0f;

    processor->setCurrentProgram (0); // already current: nothing happens
    EXPECT_EQ (processor->undoManager.getCurrentTransactionName(), "");

    // Each pushed value comes back as a parameter change and is stored in the current slot. The
    // current index therefore has to become 4 before the pushes; otherwise -10 and 1 would
    // overwrite slot 0, which the last checks rule out.
    processor->setCurrentProgram (4);
    EXPECT_EQ (processor->getCurrentProgram(), 4);
    EXPECT_EQ (processor->undoManager.getCurrentTransactionName(), "Changed preset to Program 4");
    EXPECT_FLOAT_EQ (parameterValue (*processor, "nominal"), -10.0f);
    EXPECT_FLOAT_EQ (parameterValue (*processor, "stereo"), 1.0f);
    // The old slot is untouched by the pushes.
    EXPECT_FLOAT_EQ (processor->presets[0].values[0], -18.0f);
    EXPECT_FLOAT_EQ (processor->presets[0].values[3], 0.0f);
}

TEST (Programs, IndicesOutsideTheSlotsAreIgnored)
{
    ScopedAppDataFolder appData;
    auto processor = makeProcessor();

    // One below the first slot, one past the last (19), and one far outside.
    for (int bad : { -1, 20, 1000 })
    {
        processor->setCurrentProgram (bad);
        EXPECT_EQ (processor->getCurrentProgram(), 0);
        EXPECT_EQ (processor->getProgramName (bad), "");
        // Nothing is asserted about this call; it only has to return without touching memory
        // outside the slots.
        processor->changeProgramName (bad, "x");
    }

    processor->changeProgramName (3, "Drums");
    EXPECT_EQ (processor->getProgramName (3), "Drums");
}
