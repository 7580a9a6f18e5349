#include "common/NumberText.h"

#include <gtest/gtest.h>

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
