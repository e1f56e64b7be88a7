// Fuzz target: the parameters' text-to-value conversions, as a host's text
// entry field calls them with whatever the user typed.
// Properties: every parameter turns any text into a finite normalised value in
// 0..1, and its own text for that value reads back as the same value; "nominal"
// reads the leading integer as C's strtol does, clamped to -24 .. -6; "stereo"
// follows its letter rule on plain ASCII text.

#include "FuzzSupport.h"
#include "KelvoParameterText.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace
{
int referenceNominal (const std::string& text)
{
    // Nominal range in dB.
    const long value = std::strtol (text.c_str(), nullptr, 10);
    return (int) std::clamp (value, -24L, -6L);
}

bool referenceStereo (std::string text)
{
    std::transform (text.begin(), text.end(), text.begin(), [] (unsigned char c) { return (char) std::tolower (c); });

    for (auto [letter, on] : { std::pair { 's', true }, { 'm', false }, { 'n', true }, { 'f', false }, { '1', true }, { '0', false } })
        if (text.find (letter) != std::string::npos)
            return on;

    return true;
}

bool isAscii (const std::string& text)
{
    return std::all_of (text.begin(), text.end(), [] (unsigned char c) { return c < 0x80; });
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static auto processor = makeFuzzProcessor(); // the conversions keep no state

    // Hosts hand over text as valid Unicode; JUCE's strings require valid UTF-8.
    const auto* bytes = reinterpret_cast<const char*> (data);
    const auto length = (int) strnlen (bytes, std::min (size, (size_t) 4096)); // up to a zero byte, as C text ends

    if (! juce::CharPointer_UTF8::isValidString (bytes, length))
        return 0;

    // Decoded and encoded again, as text from a host arrives: any non-shortest
    // UTF-8 form becomes the character it stands for, for JUCE and the reference alike.
    const auto text = juce::String (juce::String::fromUTF8 (bytes, length).toUTF32());
    const auto utf8 = text.toStdString();

    for (auto* parameter : processor->getParameters())
    {
        const auto value = parameter->getValueForText (text);
        FUZZ_CHECK (value >= 0.0f && value <= 1.0f);

        const auto shown = parameter->getText (value, 1024);
        FUZZ_CHECK (parameter->getValueForText (shown) == value);
    }

    FUZZ_CHECK (KelvoParameterText::nominalFromText (text) == referenceNominal (utf8));

    if (isAscii (utf8))
        FUZZ_CHECK (KelvoParameterText::stereoFromText (text) == referenceStereo (utf8));

    return 0;
}
