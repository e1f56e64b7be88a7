#include "StateLineReader.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <iomanip>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
/** What a reader made of a text: its value, or which error it raised. */
template <typename Read>
std::string outcome (Read read, const std::string& text)
{
    try
    {
        // Written in the classic locale, so the text itself never varies.
        std::ostringstream out;
        out.imbue (std::locale::classic());
        out << std::setprecision (9) << static_cast<double> (read (text));
        return out.str();
    }
    catch (const std::invalid_argument&)
    {
        return "invalid";
    }
    catch (const std::out_of_range&)
    {
        return "out of range";
    }
}

/** The text of the error a reader raised for a text. */
template <typename Read>
std::string errorOf (Read read, const std::string& text)
{
    try
    {
        read (text);
    }
    catch (const std::exception& e)
    {
        return e.what();
    }

    return "no error";
}

std::string readInt (const std::string& text) { return outcome (StateLineReader::parseInt, text); }
std::string readFloat (const std::string& text) { return outcome (StateLineReader::parseFloat, text); }

// Texts a state line may hold: numbers in every form the standard readers
// know, and the ways a number can be missing, cut or too large.
const std::vector<std::string> texts {
    "0",
    "-18",
    "+7",
    "  \t12",
    "12abc",
    "-0",
    "2147483647",
    "-2147483648",
    "2147483648",
    "99999999999",
    "",
    "abc",
    "-",
    "+",
    "+-3",
    "--3",
    "- 3",
    "\r",
    "3\r",
    "12,5",
    "0.5",
    "-12.4",
    ".5",
    "5.",
    "1e-05",
    "1.23457e+08",
    "3.40282e+38",
    "3.40283e+38",
    "1e40",
    "1e-40",
    "1e-50",
    "1e",
    "1e+",
    "inf",
    "-inf",
    "Infinity",
    "nan",
    "-nan",
    "NAN(123)",
    "0x10",
    "0x1.8p1",
    "-0x2",
    "0x",
    "0xg",
};
} // namespace

TEST (StateLineReader, ReadsNumbersAsTheStandardReadersDoInTheCLocale)
{
    ASSERT_STREQ (std::setlocale (LC_NUMERIC, nullptr), "C");

    for (const auto& text : texts)
    {
        EXPECT_EQ (readInt (text), outcome ([] (const std::string& t)
                                            { return std::stoi (t); },
                                            text))
            << '"' << text << '"';
        EXPECT_EQ (readFloat (text), outcome ([] (const std::string& t)
                                              { return std::stof (t); },
                                              text))
            << '"' << text << '"';
    }

    // The errors carry the texts the log shows.
    EXPECT_EQ (errorOf (StateLineReader::parseInt, "abc"), "invalid stoi argument");
    EXPECT_EQ (errorOf (StateLineReader::parseInt, "99999999999"), "stoi argument out of range");
    EXPECT_EQ (errorOf (StateLineReader::parseFloat, "x"), "invalid stof argument");
    EXPECT_EQ (errorOf (StateLineReader::parseFloat, "1e99"), "stof argument out of range");
}

TEST (StateLineReader, ReadsTheSameInEveryLocale)
{
    std::vector<std::string> inC;

    for (const auto& text : texts)
        inC.push_back (readInt (text) + " / " + readFloat (text));

    const ScopedLocale german ("de_DE.UTF-8");
    ASSERT_TRUE (german.active) << "the locale de_DE.UTF-8 is missing: tools/setup.sh generates it";

    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ (readInt (texts[i]) + " / " + readFloat (texts[i]), inC[i]) << '"' << texts[i] << '"';

    // The standard reader does not: the fault this class exists for.
    EXPECT_EQ (std::stof ("-12.5"), -12.0f);
}
