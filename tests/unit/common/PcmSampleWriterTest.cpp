/*
 * Checks PcmSampleWriter::toInteger. It scales a float sample by 2^(bits-1), rounds halves to even
 * and clamps to that width's signed range. Infinities clamp and NaN gives 0. The test also checks
 * that it undoes the reader's n / 2^(bits-1) scaling for every 16- and 24-bit value.
 */
#include "common/PcmSampleWriter.h"

#include <gtest/gtest.h>

#include <limits>

TEST(PcmSampleWriter, ConvertsToTheNearestIntegerWithinTheRange)
{
    constexpr auto inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float sample;
        int bits;
        int expected;
    };
    const Case cases[] = {
        {0.0f, 16, 0},
        {0.5f, 16, 16384},
        {-1.0f, 16, -32768},
        {32767.0f / 32768.0f, 16, 32767},
        {1.0f, 16, 32767}, // full scale is one step above the top
        {1.5f, 16, 32767},
        {-1.5f, 16, -32768},
        {0.4f / 32768.0f, 16, 0},
        {-0.6f / 32768.0f, 16, -1},
        {1.5f / 32768.0f, 16, 2}, // halves go to the even neighbour
        {2.5f / 32768.0f, 16, 2},
        {-1.0f, 24, -8388608},
        {8388607.0f / 8388608.0f, 24, 8388607},
        {2.0f, 24, 8388607},
        {-1.0f, 32, std::numeric_limits<int>::min()},
        {1.0f, 32, std::numeric_limits<int>::max()},
        {inf, 16, 32767},
        {-inf, 24, -8388608},
        {std::numeric_limits<float>::quiet_NaN(), 16, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PcmSampleWriter::toInteger(c.sample, c.bits), c.expected)
            << c.sample << " at " << c.bits << " bits";
}

TEST(PcmSampleWriter, GivesBackEveryIntegerAsTheReaderScalesIt)
{
    for (const int bits : {16, 24})
    {
        // full is 2^(bits-1): 32768 at 16 bits and 8388608 at 24.
        const auto full = 1 << (bits - 1);
        int wrong = 0;
        // Runs through every integer from -full to full-1, about 16.8 million at 24 bits. Misses
        // are counted rather than asserted, so a failure gives one message.
        for (int n = -full; n < full; ++n)
            wrong += PcmSampleWriter::toInteger((float)n / (float)full, bits) != n ? 1 : 0;
        EXPECT_EQ(wrong, 0) << bits << " bits";
    }
}
