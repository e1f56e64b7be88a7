// Fuzz target: setStateInformation with arbitrary bytes, as a host hands back
// whatever it stored (or a damaged project file).
// Properties: no crash and no undefined behaviour; the current program stays a
// valid slot; the parameters stay in range; every slot holds finite values in
// its parameters' ranges and the current slot the parameters' values; the
// state written afterwards is whole (lines, then one zero byte), loads into a
// fresh processor without an error to the same slots (names as they were,
// values as the text holds them: six significant digits, so a value read with
// more comes back rounded), and is written back byte for byte the same.

#include "FuzzSupport.h"
#include "StateLineReader.h"

#include <locale>
#include <sstream>

namespace
{
/** A slot value as the saved state's line holds it, read back. */
float asWritten (float value)
{
    std::ostringstream line;
    line.imbue (std::locale::classic());
    line << value;
    return StateLineReader::parseFloat (line.str());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // setStateInformation takes an int size.
    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;

    auto processor = makeFuzzProcessor();
    processor->setStateInformation (data, (int) size);

    const int current = processor->getCurrentProgram();
    FUZZ_CHECK (current >= 0 && current < processor->getNumPrograms());
    FUZZ_CHECK (parametersInRange (*processor));
    FUZZ_CHECK (slotsInRange (*processor));
    processor->getProgramName (current);
    processOneBlock (*processor, 0.5f);
    FUZZ_CHECK (processor->blockCount.load() == 1);

    juce::MemoryBlock written;
    processor->getStateInformation (written);
    // Text whose every line ends with a line feed, then one zero byte.
    FUZZ_CHECK (written.getSize() >= 2 && written[written.getSize() - 1] == 0 && written[written.getSize() - 2] == '\n');

    auto reloaded = makeFuzzProcessor();
    reloaded->setStateInformation (written.getData(), (int) written.getSize());
    FUZZ_CHECK (reloaded->getLogText().trim().isEmpty()); // no "Error loading saved data"
    FUZZ_CHECK (reloaded->getCurrentProgram() == current);
    FUZZ_CHECK (slotsInRange (*reloaded));

    for (size_t p = 0; p < processor->presets.size(); ++p)
    {
        FUZZ_CHECK (reloaded->presets[p].name == processor->presets[p].name);

        for (size_t i = 0; i < KelvoParameters::count; ++i)
            FUZZ_CHECK (reloaded->presets[p].values[i].load() == asWritten (processor->presets[p].values[i].load()));
    }

    juce::MemoryBlock rewritten;
    reloaded->getStateInformation (rewritten);
    FUZZ_CHECK (rewritten == written);
    return 0;
}
