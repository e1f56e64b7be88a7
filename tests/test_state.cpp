/*
 * Feeds saved-state texts to the processor and checks what reaches its slots, parameters, log and
 * next saved state. A version-3 state is plain text with one item a line: six header lines
 * (version, editor height, two for the settings window's position, open flag, current slot), then
 * a name and four values for each of 20 slots. Helpers build such a text, replace single lines and
 * load it, and stateOf saves again for a byte comparison. Tests create their ScopedAppDataFolder
 * before a processor, because the processor takes its saved defaults from the settings there when
 * it is built.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

namespace
{
juce::MemoryBlock stateOf (KelvoAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void load (KelvoAudioProcessor& processor, const std::string& text)
{
    // The size leaves out the string's terminating null, whereas a block written by the processor
    // includes one. Loading has to accept both forms.
    processor.setStateInformation (text.data(), (int) text.size());
}

/** The log split at every line feed, empty lines included. */
juce::StringArray logLines (const KelvoAudioProcessor& processor)
{
    juce::StringArray lines;
    auto rest = processor.getLogText();

    // Each pass cuts off the text before the first line feed. What remains after the last feed is
    // added below, so 19 feeds give 20 lines, and an empty log gives a single empty line.
    for (auto end = rest.indexOfChar ('\n'); end >= 0; end = rest.indexOfChar ('\n'))
    {
        lines.add (rest.substring (0, end));
        rest = rest.substring (end + 1);
    }

    lines.add (rest);
    return lines;
}

/** The version-3 state text with line `line` (1-based) replaced. */
std::string withLine (std::string text, int line, const std::string& replacement)
{
    size_t start = 0;

    for (int i = 1; i < line; ++i)
        start = text.find ('\n', start) + 1;

    // The replacement stops short of the line feed, so the lines that follow keep their numbers as
    // long as the new text has no feed of its own.
    return text.replace (start, text.find ('\n', start) - start, replacement);
}

/** Line of slot `p`'s value `i` in a version-3 state. */
int valueLine (int p, size_t i) { return 8 + 5 * p + (int) i; }

/** A version-3 state text: the default slots with a few changes. */
std::string versionThreeState (const std::string& current = "2")
{
    std::string text = "3\n412\n100\n-50\n1\n" + current + "\n";

    // Slot 3, for example, gets the values -9, 2, 4 and 1. All the values are whole and in range,
    // so loading leaves them as they are and a test sees only the change it made itself.
    for (int p = 0; p < 20; ++p)
        text += "Slot " + std::to_string (p) + "\n-" + std::to_string (6 + p % 10) + "\n2\n" + std::to_string (1 + p % 10) + "\n" + (p % 2 ? "1" : "0") + "\n";

    return text;
}
} // namespace

TEST (State, DefaultStateBytes)
{
    ScopedAppDataFolder appData;
    auto processor = makeProcessor();
    const auto block = stateOf (*processor);

    ASSERT_GT (block.getSize(), 0u);
    const auto* bytes = static_cast<const char*> (block.getData());
    EXPECT_EQ (bytes[block.getSize() - 1], '\0');

    // Built from a pointer and a length, so a zero byte in the middle would be kept and found by
    // the next check instead of ending the string early.
    const std::string text (bytes, block.getSize() - 1);
    EXPECT_EQ (text.find ('\0'), std::string::npos);
    EXPECT_EQ (text.find ('\r'), std::string::npos);
    ASSERT_EQ (text.back(), '\n');

    std::string expected = "3\n300\n-999\n-999\n0\n0\n";
    for (int p = 0; p < 20; ++p)
        expected += (p == 0 ? std::string ("Default") : "Program " + std::to_string (p)) + "\n-18\n3\n5\n0\n";

    EXPECT_EQ (text, expected);
    // Six header lines and 20 slots of five lines each: 6 + 20 * 5 = 106.
    EXPECT_EQ (std::count (text.begin(), text.end(), '\n'), 106);
}

TEST (State, ValuesUseStreamFormatting)
{
    ScopedAppDataFolder appData;
    auto processor = makeProcessor();
    // Written straight into the slot, past any range check, and saved as they stand. The text has
    // the six significant digits of a default C++ stream, so 123456789 becomes 1.23457e+08.
    processor->presets[0].values[0] = 0.5f;
    processor->presets[0].values[1] = 1e-05f;
    processor->presets[0].values[2] = 123456789.0f;

    const auto text = stateOf (*processor).toString();
    EXPECT_TRUE (text.contains ("\nDefault\n0.5\n1e-05\n1.23457e+08\n0\n"));
}

TEST (State, RoundTripIntoASecondProcessor)
{
    ScopedAppDataFolder appData;
    auto source = makeProcessor();
    source->editorHeight = 421;
    source->settingsX = 12;
    source->settingsY = 34;
    source->settingsOpen = true;

    for (int p = 0; p < 20; ++p)
    {
        source->changeProgramName (p, juce::String::fromUTF8 (u8"Prog \u00e9\u266b ") + juce::String (p));
        // The nominal values run over the whole range from -6 to -24, and the others stay within
        // theirs, so clamping on load cannot hide a difference. Slot 7 gets -13, 8, 3 and 1.
        source->presets[(size_t) p].values = { -6.0f - (float) (p % 19), 1.0f + (float) (p % 10), 10.0f - (float) (p % 10), (float) (p % 2) };
    }

    source->setCurrentProgram (7);
    const auto block = stateOf (*source);

    auto target = makeProcessor();
    target->setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_EQ (target->getCurrentProgram(), 7);
    EXPECT_EQ (target->editorHeight.load(), 421);
    EXPECT_EQ (target->settingsX.load(), 12);
    EXPECT_EQ (target->settingsY.load(), 34);
    EXPECT_TRUE (target->settingsOpen.load());

    for (size_t p = 0; p < 20; ++p)
    {
        EXPECT_EQ (target->presets[p].name, source->presets[p].name);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ (target->presets[p].values[i].load(), source->presets[p].values[i].load()) << p << " " << i;
    }

    // In the order of a slot's values. The second id is "damping", although the same index is
    // called rise in KelvoParameters.
    const char* ids[] = { "nominal", "damping", "decay", "stereo" };
    for (size_t i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ (parameterValue (*target, ids[i]), source->presets[7].values[i]);

    EXPECT_EQ (target->getLogText(), "");
    // Comparing the bytes also covers what the checks above leave out, such as the formatting of
    // the numbers.
    EXPECT_EQ (stateOf (*target), block);
}

TEST (State, VersionTwoTakesDecayFromRise)
{
    ScopedAppDataFolder appData;
    auto processor = makeProcessor();
    processor->settingsX = 5;
    processor->settingsY = 6;

    // Version 2 has three header lines (version, height, current slot) and four lines a slot:
    // name, nominal, rise and stereo. It carries no window position, so the 5 and 6 set above must
    // survive, and no decay, which is copied from rise. Slot 1 thus ends up with -11, 2, 2 and 1.
    std::string text = "2\n350\n1\n";
    for (int p = 0; p < 20; ++p)
        text += "Old " + std::to_string (p) + "\n-" + std::to_string (10 + p % 10) + "\n" + std::to_string (1 + p % 10) + "\n" + (p == 1 ? "1" : "0") + "\n";

    load (*processor, text);

    EXPECT_EQ (processor->getLogText(), "");
    EXPECT_EQ (processor->editorHeight.load(), 350);
    EXPECT_EQ (processor->getCurrentProgram(), 1);
    EXPECT_EQ (processor->settingsX.load(), 5);
    EXPECT_EQ (processor->settingsY.load(), 6);

    for (size_t p = 0; p < 20; ++p)
    {
        EXPECT_EQ (processor->presets[p].name, "Old " + juce::String ((int) p));
        EXPECT_EQ (processor->presets[p].values[0].load(), -(10.0f + (float) (p % 10)));
        EXPECT_EQ (processor->presets[p].values[1].load(), 1.0f + (float) (p % 10));
        EXPECT_EQ (processor->presets[p].values[2].load(), processor->presets[p].values[1].load());
    }

    // Slot 1 is the only one with stereo on, so a 1 here shows that the current slot of the loaded
    // state was pushed to the parameters.
    EXPECT_FLOAT_EQ (parameterValue (*processor, "stereo"), 1.0f);
    EXPECT_FLOAT_EQ (parameterValue (*processor, "decay"), 2.0f);
}

TEST (State, VersionOneChangesOnlyTheCurrentSlotAndHeight)
{
    ScopedAppDataFolder appData;
    auto processor = makeProcessor();
    processor->setCurrentProgram (3);

    for (const char* version : { "1", "0", "-4" })
    {
        // The oldest layout has no names and no slot index: nominal, rise, stereo and then the
        // height follow the version. The values go to whichever slot is current, here slot 3, with
        // decay taken from rise again. Versions below 1 are read the same way.
        load (*processor, std::string (version) + "\n-12\n7\n1\n280\n");

        EXPECT_EQ (processor->getLogText(), "") << version;
        EXPECT_EQ (processor->editorHeight.load(), 280);
        EXPECT_EQ (processor->getCurrentProgram(), 3);
        EXPECT_EQ (processor->presets[3].values[0].load(), -12.0f);
        EXPECT_EQ (processor->presets[3].values[1].load(), 7.0f);
        EXPECT_EQ (processor->presets[3].values[2].load(), 7.0f);
        EXPECT_EQ (processor->presets[3].values[3].load(), 1.0f);
        EXPECT_EQ (processor->presets[2].values[0].load(), -18.0f);
        EXPECT_FLOAT_EQ (parameterValue (*processor, "nominal"), -12.0f);
    }
}

TEST (State, HigherVersionsReadAsThreeAndOpenFlagThreshold)
{
    ScopedAppDataFolder appData;

    // The flag counts as open from 1 upwards; zero and negative numbers mean closed.
    const std::pair<const char*, bool> cases[] = { { "2", true }, { "1", true }, { "0", false }, { "-1", false } };

    for (const auto& [line, open] : cases)
    {
        auto processor = makeProcessor();
        auto text = versionThreeState();
        text.replace (0, 1, "7"); // a newer version reads as version 3
        // The first match is the open flag followed by current slot 2 in the header. Only the
        // three characters "\n1\n" are replaced, so the slot number behind them stays.
        text.replace (text.find ("\n1\n2\n"), 3, std::string ("\n") + line + "\n");
        load (*processor, text);

        EXPECT_EQ (processor->getLogText(), "") << line;
        EXPECT_EQ (processor->settingsOpen.load(), open) << line;
        EXPECT_EQ (processor->presets[19].name, "Slot 19");
    }
}

TEST (State, NamesKeepACarriageReturnAndLineBreaksNeverShiftLines)
{
    ScopedAppDataFolder appData;
    auto processor = makeProcessor();

    auto text = versionThreeState();
    // A line ends at the line feed alone, so the carriage return in front of it belongs to the
    // name.
    text.replace (text.find ("Slot 4\n"), 7, "Slot 4\r\n");
    load (*processor, text);
    EXPECT_EQ (processor->presets[4].name, "Slot 4\r");

    // Each break becomes a space. A raw line feed in a name would end its line early and push
    // every later value of the saved text one line down.
    processor->changeProgramName (5, "two\nlines\rhere");
    EXPECT_EQ (processor->presets[5].name, "two lines here");

    const auto block = stateOf (*processor);
    auto copy = makeProcessor();
    copy->setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (copy->getLogText(), "");

    for (size_t p = 0; p < 20; ++p)
        EXPECT_EQ (copy->presets[p].name, processor->presets[p].name);
}

TEST (State, TruncatedAndBrokenStates)
{
    ScopedAppDataFolder appData;

    struct Case
    {
        std::string what, text, message;
    };

    const auto full = versionThreeState();
    // The 7 covers "Slot 3\n" and the 3 covers "-9\n". The text ends right after that line feed,
    // so the next value is read from an empty line and fails as a number.
    const auto cutInSlotThree = full.substr (0, full.find ("Slot 3\n") + 7 + 3); // name and one value

    // Each text fails at a different point of the read. The huge float uses version 1, where a
    // float follows directly after the version line. Program indices run from 0 to 19, so 20 and
    // -1 are the nearest values outside.
    const Case cases[] = {
        { "empty", "", "invalid stoi argument" },
        { "truncated in slot 3", cutInSlotThree, "invalid stof argument" },
        { "letters for a height", "3\nabc\n", "invalid stoi argument" },
        { "huge integer", "3\n99999999999\n", "stoi argument out of range" },
        { "huge float", "1\n1e99\n", "stof argument out of range" },
        { "program 20", "3\n300\n-999\n-999\n0\n20\n", "program index out of range" },
        { "program -1", "3\n300\n-999\n-999\n0\n-1\n", "program index out of range" },
    };

    for (const auto& c : cases)
    {
        auto processor = makeProcessor();
        load (*processor, c.text);
        const auto lines = logLines (*processor);
        // The log has 20 lines even after a single message, and the newest is the last one.
        ASSERT_EQ (lines.size(), 20) << c.what;
        EXPECT_TRUE (lines[19].matchesWildcard ("*:??:?? Error loading saved data: " + juce::String (c.message), false))
            << c.what << ": " << lines[19];
    }

    // What was read before the error stays; the rest keeps its old value.
    auto processor = makeProcessor();
    // The header and slots 0 to 2 are complete. Slot 3 gets its name and first value before the
    // read fails, and the slots after it are not reached.
    load (*processor, cutInSlotThree);
    EXPECT_EQ (processor->editorHeight.load(), 412);
    EXPECT_EQ (processor->getCurrentProgram(), 2);
    EXPECT_EQ (processor->presets[2].name, "Slot 2");
    EXPECT_EQ (processor->presets[3].name, "Slot 3");
    EXPECT_EQ (processor->presets[3].values[0].load(), -9.0f);
    // The full text has 2 on this line, so the default of 3 shows that nothing was stored.
    EXPECT_EQ (processor->presets[3].values[1].load(), 3.0f); // not read: old value
    EXPECT_EQ (processor->presets[4].name, "Program 4");
    // Slot 2 holds -(6 + 2). The current slot reaches the parameters even though the load ended in
    // an error.
    EXPECT_FLOAT_EQ (parameterValue (*processor, "nominal"), -8.0f); // slot 2 was pushed

    // An out-of-range program index is rejected before it is used.
    auto other = makeProcessor();
    // The height comes before the index and is kept. The X after it stands where the name of slot
    // 0 would be, so "Default" below shows that reading stopped at the index.
    load (*other, "3\n333\n1\n2\n0\n25\nX\n");
    EXPECT_EQ (other->editorHeight.load(), 333);
    EXPECT_EQ (other->getCurrentProgram(), 0);
    EXPECT_EQ (other->presets[0].name, "Default");
}

TEST (State, EmptyStateChangesOnlyTheParameters)
{
    ScopedAppDataFolder appData;
    juce::StringPairArray defaults;
    // The saved default goes into the slots when the processor is built, while the parameter
    // itself still starts at 5. That gap makes the push on loading visible below.
    defaults.set ("decay", "8");
    appData.writeSettings (defaults);

    auto processor = makeProcessor();
    EXPECT_FLOAT_EQ (parameterValue (*processor, "decay"), 5.0f);

    // There is no version line to read, so this logs an error and leaves the slots alone, but the
    // current slot is still pushed.
    processor->setStateInformation (nullptr, 0);

    EXPECT_FLOAT_EQ (parameterValue (*processor, "decay"), 8.0f); // set from the current slot
    EXPECT_EQ (processor->editorHeight.load(), 300);
    EXPECT_EQ (logLines (*processor).size(), 20);
}

TEST (State, LogRingAfterFiveErrors)
{
    ScopedAppDataFolder appData;
    auto processor = makeProcessor();

    // The height line is empty in even rounds and "x" in odd ones; both give the same message.
    for (int i = 0; i < 5; ++i)
        load (*processor, "3\n" + std::string (i % 2 ? "x" : "") + "\n");

    const auto lines = logLines (*processor);
    ASSERT_EQ (lines.size(), 20);

    // The ring starts out with 20 empty lines, and five messages have pushed out five of them.
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ (lines[i], "") << i;

    for (int i = 15; i < 20; ++i)
        EXPECT_TRUE (lines[i].matchesWildcard ("*:??:?? Error loading saved data: invalid stoi argument", false)) << lines[i];

    // The time is H:MM:SS on the 24-hour clock, without a leading zero on the hour.
    const auto time = lines[19].upToFirstOccurrenceOf (" ", false, false);
    const auto parts = juce::StringArray::fromTokens (time, ":", "");
    ASSERT_EQ (parts.size(), 3);
    // A lone "0" is a valid hour just after midnight; "05" is not.
    EXPECT_FALSE (parts[0].startsWith ("0") && parts[0].length() > 1);
    EXPECT_LT (parts[0].getIntValue(), 24);
    EXPECT_EQ (parts[1].length(), 2);
    EXPECT_EQ (parts[2].length(), 2);

    // Twenty-one more messages: the oldest lines drop out of the ring.
    for (int i = 0; i < 21; ++i)
        processor->logMessage ("m" + juce::String (i));

    // After 5 + 21 messages only the last 20 remain, so the errors and m0 are gone and m1 is the
    // oldest.
    const auto later = logLines (*processor);
    ASSERT_EQ (later.size(), 20);
    EXPECT_TRUE (later[0].endsWith (" m1"));
    EXPECT_TRUE (later[19].endsWith (" m20"));
}

TEST (State, ProgramNamesInNonShortestUtf8KeepTheWholeState)
{
    // Found by fuzzing: "1" written as the two bytes C0 B1 in every name once
    // cut the written state short, losing the last slots.
    ScopedAppDataFolder appData;
    juce::MemoryBlock input;
    ASSERT_TRUE (juce::File (KELVO_SOURCE_DIR "/tests/regressions/state/overlong-utf8-in-every-program-name").loadFileAsData (input));
    auto processor = makeProcessor();
    processor->setStateInformation (input.getData(), (int) input.getSize());
    EXPECT_EQ (processor->getProgramName (19), "Slot 19 1");
    EXPECT_FLOAT_EQ (processor->presets[19].values[3], 1.0f);

    // A name handed over by a host in the same form is stored well-formed.
    const char overlong[] = { 'A', '\xC0', '\xB1', 0 };
    processor->changeProgramName (18, juce::String (juce::CharPointer_UTF8 (overlong)));

    const auto written = stateOf (*processor);
    ASSERT_GE (written.getSize(), 2u);
    EXPECT_EQ (written[written.getSize() - 1], 0);
    EXPECT_EQ (written[written.getSize() - 2], '\n');

    auto reloaded = makeProcessor();
    reloaded->setStateInformation (written.getData(), (int) written.getSize());
    EXPECT_FLOAT_EQ (reloaded->presets[19].values[3], 1.0f);
    // Compared with the stored name rather than a literal, so the test asks only that the name
    // survives saving and loading unchanged.
    EXPECT_EQ (reloaded->getProgramName (18), processor->getProgramName (18));
    EXPECT_EQ (reloaded->getLogText(), "");
}

TEST (State, OddNumbersNeverReachASlotAParameterOrTheNextState)
{
    // Every case is loaded twice: the second time the parameter already holds
    // the safe value, so no listener runs and only the load itself can mend
    // the slot. Slot 2 is current; slot 5 is not.
    ScopedAppDataFolder appData;

    struct Case
    {
        int slot;
        // Index into both a slot's values and KelvoParameters::declarations.
        size_t parameter;
        const char* text;
        float expected;
    };

    // Nominal runs from -24 to -6 and stereo ends at 1. The 1e30 still fits a float, so it is
    // clamped and does not fail as out of range. Slot 5 shows that slots which are not current are
    // mended too.
    const Case cases[] = {
        { 2, KelvoParameters::nominal, "nan", -18.0f }, // NaN: the built-in default
        { 2, KelvoParameters::nominal, "inf", -6.0f }, // the rest is clamped to the range
        { 2, KelvoParameters::nominal, "-inf", -24.0f },
        { 2, KelvoParameters::nominal, "99", -6.0f },
        { 2, KelvoParameters::nominal, "-99", -24.0f },
        { 2, KelvoParameters::nominal, "1e30", -6.0f },
        { 2, KelvoParameters::stereo, "7", 1.0f },
        { 2, KelvoParameters::rise, "-nan", 3.0f },
        { 2, KelvoParameters::decay, "7.6", 8.0f }, // whole steps once current, as the parameter holds it
        { 5, KelvoParameters::nominal, "nan", -18.0f },
        { 5, KelvoParameters::stereo, "99", 1.0f },
        { 5, KelvoParameters::decay, "-1e30", 1.0f },
    };

    for (const auto& c : cases)
    {
        const auto text = withLine (versionThreeState(), valueLine (c.slot, c.parameter), c.text);
        const auto what = std::string (KelvoParameters::declarations[c.parameter].id) + " " + c.text + " in slot " + std::to_string (c.slot);
        auto processor = makeProcessor();
        load (*processor, text);
        load (*processor, text);

        EXPECT_EQ (processor->presets[(size_t) c.slot].values[c.parameter].load(), c.expected) << what;
        EXPECT_EQ (processor->getLogText(), "") << what;

        // The current slot and the parameters agree, value for value.
        for (size_t i = 0; i < KelvoParameters::count; ++i)
            EXPECT_EQ (processor->presets[2].values[i].load(), parameterValue (*processor, KelvoParameters::declarations[i].id)) << what;

        // What is saved next reads back to the same slots, and every slot is in range.
        const auto saved = stateOf (*processor);
        // The search covers the names as well, which works because "Slot 0" to "Slot 19" contain
        // neither word.
        EXPECT_FALSE (saved.toString().containsIgnoreCase ("nan") || saved.toString().containsIgnoreCase ("inf")) << what;
        auto reloaded = makeProcessor();
        reloaded->setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_EQ (stateOf (*reloaded), saved) << what;

        // A value that sanitise returns unchanged is already a number within its range.
        for (const auto& preset : reloaded->presets)
            for (size_t i = 0; i < KelvoParameters::count; ++i)
                EXPECT_EQ (KelvoParameters::declarations[i].sanitise (preset.values[i]), preset.values[i].load()) << what;
    }
}

TEST (State, NumbersMeanTheSameInACommaDecimalLocale)
{
    ScopedAppDataFolder appData;
    // Stays in force to the end of the test, so loading, saving and reading the settings file all
    // run with a decimal comma.
    const ScopedLocale german ("de_DE.UTF-8");
    ASSERT_TRUE (german.active) << "the locale de_DE.UTF-8 is missing: tools/setup.sh generates it";
    ASSERT_EQ (std::string (std::localeconv()->decimal_point), ","); // the fault this test is about

    // Fractional values, in the current slot (whole steps once pushed) and in
    // another one (kept as they are), and a number in exponent form.
    auto text = withLine (versionThreeState ("2"), valueLine (2, KelvoParameters::nominal), "-12.6");
    // Slot 4 is not current, so its values are not rounded to whole steps and a cut at the decimal
    // point would show in each of them.
    text = withLine (text, valueLine (4, KelvoParameters::nominal), "-12.4");
    text = withLine (text, valueLine (4, KelvoParameters::rise), "2.5");
    text = withLine (text, valueLine (4, KelvoParameters::decay), "7.5e+00");
    text = withLine (text, valueLine (4, KelvoParameters::stereo), "0.25");

    auto processor = makeProcessor();
    load (*processor, text);
    EXPECT_EQ (processor->getLogText(), "");
    EXPECT_EQ (parameterValue (*processor, "nominal"), -13.0f); // -12.6 in whole dB steps, not -12 from a cut "-12"
    EXPECT_EQ (processor->presets[4].values[0].load(), -12.4f);
    EXPECT_EQ (processor->presets[4].values[1].load(), 2.5f);
    EXPECT_EQ (processor->presets[4].values[2].load(), 7.5f);
    EXPECT_EQ (processor->presets[4].values[3].load(), 0.25f);

    const auto saved = stateOf (*processor);
    // Saving writes points whatever the locale, and 7.5e+00 comes back in its short form.
    EXPECT_TRUE (saved.toString().contains ("\nSlot 4\n-12.4\n2.5\n7.5\n0.25\n"));
    auto reloaded = makeProcessor();
    reloaded->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (stateOf (*reloaded), saved);

    // The settings file's numbers too: a saved default of 7.5.
    juce::StringPairArray defaults;
    defaults.set ("decay", "7.5");
    appData.writeSettings (defaults);
    // Needs a new processor, since defaults are read when it is built. The fraction is kept here,
    // although the parameter itself moves in whole steps.
    EXPECT_EQ (makeProcessor()->parameterInfos[KelvoParameters::decay].defaultValue, 7.5f);
}

TEST (State, ByteOrderMarksAndUtf16)
{
    // A host or a user's editor may hand the text back with a byte-order mark
    // or in UTF-16: JUCE decodes both, and the state reads as written.
    ScopedAppDataFolder appData;
    const auto text = versionThreeState();

    // The same text loaded without any mark, so the encoding is the only thing that differs from
    // the blocks below.
    auto reference = makeProcessor();
    load (*reference, text);
    const auto expected = stateOf (*reference);

    juce::MemoryBlock utf8Bom;
    utf8Bom.append ("\xef\xbb\xbf", 3);
    utf8Bom.append (text.data(), text.size());

    juce::MemoryBlock utf16le, utf16be;
    utf16le.append ("\xff\xfe", 2);
    utf16be.append ("\xfe\xff", 2);

    for (auto c : juce::String (text))
    {
        // The text is plain ASCII, so each character fits one 16-bit unit and needs no surrogate
        // pair. The digit 3 becomes the bytes 33 00 in little-endian order and 00 33 in big-endian
        // order.
        const char le[] = { static_cast<char> (c & 0xff), static_cast<char> (c >> 8) };
        const char be[] = { le[1], le[0] };
        utf16le.append (le, 2);
        utf16be.append (be, 2);
    }

    for (const auto* block : { &utf8Bom, &utf16le, &utf16be })
    {
        auto processor = makeProcessor();
        processor->setStateInformation (block->getData(), (int) block->getSize());
        EXPECT_EQ (processor->getLogText(), "");
        EXPECT_EQ (stateOf (*processor), expected);
    }
}
