/*
 * Checks that StrictNumber::parse reads the whole text as one decimal number. It allows
 * surrounding spaces, a sign, a bare point and an exponent, and gives nothing for empty, partial,
 * hex, non-finite, overflowing or trailing-text input.
 */
#include "render/StrictNumber.h"

#include <gtest/gtest.h>

TEST(StrictNumber, ReadsAWholeNumberOrNothing)
{
    struct Case
    {
        const char* text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"0", 0.0},      {"-0.5", -0.5},   {"+3", 3.0},     {" 12 ", 12.0},     {"1.", 1.0},  {".25", 0.25},
        {"1e3", 1000.0}, {"2.5E-1", 0.25}, {"-6e+0", -6.0}, {"44100", 44100.0}, {"", {}},     {" ", {}},
        {"-", {}},       {"+", {}},        {".", {}},       {"1-2", {}},        {"1..2", {}}, {"1e", {}},
        {"e3", {}},      {"1e3.5", {}},    {"--1", {}},     {"0x10", {}},       {"inf", {}},  {"nan", {}},
        {"1e999", {}},   {"3 dB", {}},     {"1,5", {}},     {"1 2", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrictNumber::parse(c.text), c.value) << "\"" << c.text << "\"";
}
