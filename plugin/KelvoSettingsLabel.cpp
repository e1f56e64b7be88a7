#include "KelvoSettingsLabel.h"

#include <charconv>
#include <cmath>

namespace KelvoSettingsLabel
{
int formatValue (float value, char* buffer, int size) noexcept
{
    // Two decimals: hundredths to the nearest integer, halves away from zero.
    constexpr double hundredths = 100.0;
    // What juce::String (double) prints: an ostream's default, "%g" with six
    // significant digits in the C locale.
    constexpr int significantDigits = 6;

    const double rounded = std::round (static_cast<double> (value) * hundredths) / hundredths;
    const auto result = std::to_chars (buffer, buffer + size, rounded, std::chars_format::general, significantDigits);

    return result.ec == std::errc() ? static_cast<int> (result.ptr - buffer) : 0;
}
} // namespace KelvoSettingsLabel
