#include "common/NumberText.h"

#include <gtest/gtest.h>

#include <locale>
#include <sstream>

namespace
{
// JUCE adds up an exponent's digits in an int without a bound, so a long exponent used to wrap
// around into a small one. Such exponents are far outside a double's range either way.
TEST(NumberTextExponent, LongExponentsReadAsOutOfRange)
{
    const std::pair<const char*, double> cases[] = {
        {"1e4294967297", 0.0},         // wrapped to e1 (10) before
        {"-1e4294967297", 0.0},        // an infinity: not a number we keep
        {"1e-4294967297", 0.0},        // underflow
        {"1e308000001192090", 0.0},    // found by the state chunk fuzzer
        {"1e0000000000000002", 100.0}, // leading zeros are not digits that count
        {"2.5e0003xyz", 2500.0},       // the text after the number is ignored as before
        {"  -12.5E+2", -1250.0},       {"7e", 7.0},
    };
    for (const auto& [text, expected] : cases)
    {
        SCOPED_TRACE(text);
        EXPECT_EQ(NumberText::parse(text), expected);
    }
}

TEST(NumberTextExponent, FloatsOutOfRangeReadAsZero)
{
    EXPECT_EQ(NumberText::parseFloat("1e39"), 0.0f);
    EXPECT_EQ(NumberText::parseFloat("-3.5e38"), 0.0f);
    EXPECT_EQ(NumberText::parseFloat("3.4028234e38"), 3.4028234e38f);
    EXPECT_EQ(NumberText::parseFloat("12.5"), 12.5f);
}
TEST(NumberTextExponent, IntegersSaturateInsteadOfWrapping)
{
    const std::pair<const char*, int> cases[] = {
        {" 1500px", 1500},
        {"-5", -5},
        {"wide", 0},
        {"12.7", 12},
        {"1e3", 1},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"4294967296", 2147483647}, // wrapped to 0 before
        {"-99999999999999999999", -2147483647 - 1},
    };
    for (const auto& [text, expected] : cases)
    {
        SCOPED_TRACE(text);
        EXPECT_EQ(NumberText::parseInt(text), expected);
    }
}
} // namespace

TEST(NumberText, WritesTwentySignificantDigitsWithoutTrailingZeros)
{
    struct Case
    {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {1.0, "1"},
        {0.5, "0.5"},
        {0.0, "0"},
        {12.5, "12.5"},
        {(double)0.3f, "0.30000001192092895508"},
        {(double)0.1f, "0.10000000149011611938"},
        {-2.25, "-2.25"},
        {1.0e-7, "9.9999999999999995475e-08"},
        {1.0e25, "1.0000000000000000906e+25"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberText::format(c.value), juce::String(c.text)) << c.text;
}

// A host may run with a German locale, in C (setlocale) or in C++ (std::locale::global). The
// machine need not have such a locale installed: a numpunct facet with a decimal comma stands in
// for it as the global C++ locale. A locale made this way has no name, so installing it leaves C's
// locale alone (installing a named one, even the classic, would reset C's too).
class GlobalCommaLocale
{
public:
    GlobalCommaLocale()
        : previous(std::locale::global(std::locale(std::locale::classic(), new CommaDecimalPoint)))
    {
    }
    ~GlobalCommaLocale() { std::locale::global(previous); }

private:
    struct CommaDecimalPoint : std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
    };

    std::locale previous;
};

TEST(NumberText, IgnoresTheProcessLocale)
{
    const GlobalCommaLocale comma;
    // A formatter that followed the locale would write "0,5": a new stream takes the global one.
    std::ostringstream localised;
    localised << 0.5;
    ASSERT_EQ(localised.str(), "0,5");

    EXPECT_EQ(NumberText::format(0.5), "0.5");
    EXPECT_EQ(NumberText::format(1234.25), "1234.25");
    EXPECT_EQ(NumberText::parse("0.5"), 0.5);
    EXPECT_EQ(NumberText::parseFloat("12.25"), 12.25f);
}

TEST(NumberText, ReadsLikeJuceButNotFiniteAsZero)
{
    struct Case
    {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"12.5", 12.5}, {"  3", 3.0}, {"2.5abc", 2.5}, {"abc", 0.0},   {"", 0.0},
        {"nan", 0.0},   {"inf", 0.0}, {"-inf", 0.0},   {"1e999", 0.0}, {"-0.25", -0.25},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(NumberText::parse(c.text), c.value) << c.text;
}
