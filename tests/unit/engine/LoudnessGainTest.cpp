/*
 * Checks that LoudnessGain picks the smaller of the raise to the target and the raise that would
 * put the true peak at -1 dBTP, and gives unity when loudness is not usable. With a -28 LUFS track
 * whose peak is -6 dBTP, +12 dB would put the peak at +6, so the gain is held at -1 - (-6) = +5
 * dB.
 */
#include "engine/LoudnessGain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(LoudnessGain, BringsATrackToTheTargetWithItsTruePeakAtMostMinusOneDbtp)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        float lufs, truePeak, target, expectedDb;
    };
    const Case cases[] = {
        {"quiet track raised", -28.0f, -14.0f, -16.0f, 12.0f},
        {"loud track lowered", -8.0f, -0.5f, -16.0f, -8.0f},
        {"raise held at the ceiling", -28.0f, -6.0f, -16.0f, 5.0f},
        {"a peak already above the ceiling is lowered to it", -16.0f, 0.5f, -16.0f, -1.5f},
        {"not measured: unity", nan, nan, -16.0f, 0.0f},
        {"silent (below the gate): unity", -200.0f, -200.0f, -16.0f, 0.0f},
        {"-inf: unity", -inf, -inf, -16.0f, 0.0f},
        {"no peak known: the target alone", -20.0f, nan, -16.0f, 4.0f},
    };
    for (const auto& c : cases)
    {
        // The -1.5 dB case shows the ceiling also lowers: a peak of +0.5 at unchanged loudness
        // needs -1 - 0.5 dB.
        EXPECT_FLOAT_EQ(LoudnessGain::decibelsFor(c.lufs, c.truePeak, c.target), c.expectedDb) << c.name;
        EXPECT_NEAR(LoudnessGain::linearFor(c.lufs, c.truePeak, c.target),
                    std::pow(10.0f, c.expectedDb / 20.0f), 1.0e-6f)
            << c.name;
    }
    // EXPECT_EQ rather than EXPECT_NEAR, because an exact 1.0f gain leaves every sample bit for
    // bit as it was.
    EXPECT_EQ(LoudnessGain::linearFor(nan, nan, -16.0f), 1.0f) << "exactly unity: the samples stay untouched";
}
