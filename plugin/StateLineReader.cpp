#include "StateLineReader.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace
{
bool isCSpace (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

/** Where the number starts: past white space and a plus sign (from_chars
    reads a minus sign itself, never a plus). Null for a second sign, which
    C's readers refuse too. */
const char* numberStart (const char* p, const char* end) noexcept
{
    while (p < end && isCSpace (*p))
        ++p;

    if (p < end && *p == '+')
    {
        ++p;

        if (p < end && (*p == '-' || *p == '+'))
            return nullptr;
    }

    return p;
}
} // namespace

StateLineReader::StateLineReader (const std::string& text)
    : stream (text)
{
}

const std::string& StateLineReader::next()
{
    std::getline (stream, line);
    return line;
}

int StateLineReader::nextInt()
{
    return parseInt (next());
}

float StateLineReader::nextFloat()
{
    return parseFloat (next());
}

int StateLineReader::parseInt (const std::string& text)
{
    const char* end = text.data() + text.size();
    const char* start = numberStart (text.data(), end);
    int value = 0;
    const auto result = start != nullptr ? std::from_chars (start, end, value) : std::from_chars_result { end, std::errc::invalid_argument };

    if (result.ec == std::errc::invalid_argument)
        throw std::invalid_argument ("invalid stoi argument");

    if (result.ec == std::errc::result_out_of_range)
        throw std::out_of_range ("stoi argument out of range");

    return value;
}

float StateLineReader::parseFloat (const std::string& text)
{
    const char* end = text.data() + text.size();
    const char* start = numberStart (text.data(), end);
    float value = 0.0f;
    std::from_chars_result result { end, std::errc::invalid_argument };

    if (start != nullptr)
    {
        // A hexadecimal number ("0x1.8p1"), as C's reader takes it; without a
        // digit after the prefix the number is the 0 before it.
        const bool negative = start < end && *start == '-';
        const char* digits = negative ? start + 1 : start;

        if (end - digits > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X') && digits[2] != '-')
        {
            result = std::from_chars (digits + 2, end, value, std::chars_format::hex);

            if (result.ec == std::errc::invalid_argument)
                result = std::from_chars (start, end, value);
            else if (negative)
                value = -value;
        }
        else
        {
            result = std::from_chars (start, end, value);
        }
    }

    if (result.ec == std::errc::invalid_argument)
        throw std::invalid_argument ("invalid stof argument");

    // C's reader reports underflow for results below the normal range too.
    if (result.ec == std::errc::result_out_of_range || std::fpclassify (value) == FP_SUBNORMAL)
        throw std::out_of_range ("stof argument out of range");

    return value;
}
