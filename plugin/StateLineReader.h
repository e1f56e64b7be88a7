#pragma once

#include <sstream>
#include <string>

/** Reads a saved state line after line. Past the end it leaves the last read
    as it was (empty after a final line feed), as std::getline does.

    Numbers are read as std::stoi and std::stof read them in the classic "C"
    locale (leading white space, an optional sign, the number, the rest of the
    line ignored), whatever locale the host process runs in, and fail with
    their texts: "invalid stoi argument", "stoi argument out of range",
    "invalid stof argument", "stof argument out of range".

    Message thread (state loading); one reader per load.
*/
class StateLineReader
{
public:
    explicit StateLineReader (const std::string& text);

    /** The next line, whole (a carriage return before its line feed stays). */
    const std::string& next();
    /** The leading integer of the next line; throws std::invalid_argument or
        std::out_of_range. */
    int nextInt();
    /** The leading number of the next line (decimal or exponent notation,
        "inf", "nan"); throws std::invalid_argument or std::out_of_range
        (beyond float's range, or so small it has no normal float). */
    float nextFloat();

    /** The leading integer / number of a text, as nextInt / nextFloat read it. */
    static int parseInt (const std::string& text);
    static float parseFloat (const std::string& text);

private:
    std::istringstream stream;
    std::string line;
};
