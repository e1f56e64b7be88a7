/*
 * Converts two parameters to text and back; parsing reports no error, since unreadable text still
 * yields a value within the parameter's range.
 */
#include "KelvoParameterText.h"
#include "KelvoParameters.h"

#include <limits>

namespace KelvoParameterText
{
namespace
{
    constexpr auto& nominalDeclaration = KelvoParameters::declaration (KelvoParameters::nominal);
    constexpr auto lowestNominal = static_cast<long long> (nominalDeclaration.minimum);
    constexpr auto highestNominal = static_cast<long long> (nominalDeclaration.maximum);

    // The six characters C's isspace accepts in the "C" locale; a no-break space ends the scan, so
    // the number reads as 0.
    bool isCSpace (juce::juce_wchar c) noexcept
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    }

    long long leadingInteger (const juce::String& text) noexcept
    {
        auto p = text.getCharPointer();

        while (isCSpace (*p))
            ++p;

        const bool negative = *p == '-';

        if (*p == '-' || *p == '+')
            ++p;

        // Anything past int's range clamps the same way, so stop growing there.
        constexpr long long limit = static_cast<long long> (std::numeric_limits<int>::max()) + 1;
        long long magnitude = 0;

        // Capped after each digit, magnitude never exceeds 2147483648, so the next multiplication
        // by 10 fits in long long.
        for (; *p >= '0' && *p <= '9'; ++p)
            magnitude = juce::jmin (limit, magnitude * 10 + (*p - '0'));

        return negative ? -magnitude : magnitude;
    }
} // namespace

juce::String nominalToText (int value)
{
    return juce::String (value) + "db";
}

int nominalFromText (const juce::String& text)
{
    // Clamped before the cast to int; text without digits reads as 0 and becomes -6.
    return static_cast<int> (juce::jlimit<long long> (lowestNominal, highestNominal, leadingInteger (text)));
}

juce::String stereoToText (bool on)
{
    return on ? "stereo" : "mono";
}

bool stereoFromText (const juce::String& text)
{
    struct Hint
    {
        const char* letter;
        bool on;
    };

    // Order matters: "mono" contains both m and n, and m comes first to make it off, while "on"
    // falls through to n.
    static constexpr Hint hints[] = { { "s", true }, { "m", false }, { "n", true }, { "f", false }, { "1", true }, { "0", false } };

    for (const auto& hint : hints)
        if (text.containsIgnoreCase (hint.letter))
            return hint.on;

    return true;
}
} // namespace KelvoParameterText
