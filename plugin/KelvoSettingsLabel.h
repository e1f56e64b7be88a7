#pragma once

/** Value texts of the settings window's row labels, written into a caller's
    buffer so that drawing a frame allocates nothing. */
namespace KelvoSettingsLabel
{
/** Room for any text formatValue writes: sign, six significant digits,
    point and exponent ("-1.23457e+38"), with space to spare. */
constexpr int maxValueChars = 24;

/** Writes `value` rounded to two decimals (halves away from zero) as
    juce::String (double) prints it: the shortest general form with six
    significant digits ("3", "2.5", "0.07"). Returns the number of chars
    written (no terminating zero). Any thread; allocates nothing. */
int formatValue (float value, char* buffer, int size) noexcept;
} // namespace KelvoSettingsLabel
