/*
 * Checks the wording of NonNumberWarning::text. Zero samples give an empty string, one gives the
 * singular form, and larger counts, including one beyond 32 bits, give the plural.
 */
#include "render/NonNumberWarning.h"

#include <gtest/gtest.h>

TEST(NonNumberWarning, CountsTheSamplesInWords)
{
    struct Case
    {
        juce::int64 samples;
        const char* expected;
    };
    const Case cases[] = {
        {0, ""},
        {1, "1 sample was not a number (NaN or infinity) and played as silence"},
        {2, "2 samples were not numbers (NaN or infinity) and played as silence"},
        {123456789012, "123456789012 samples were not numbers (NaN or infinity) and played as silence"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NonNumberWarning::text(c.samples), juce::String(c.expected)) << c.samples;
}
