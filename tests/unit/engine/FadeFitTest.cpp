/*
 * Runs FadeFit::fit over a table of fade-in, fade-out and playable lengths and checks each fitted
 * pair, then checks that FadeFit::fits agrees with a plain sum test for the same inputs.
 */
#include "engine/FadeFit.h"

#include <gtest/gtest.h>

// Fades that do not fit into what the track plays are shortened in proportion until they meet.
TEST(FadeFit, ShortensFadesThatDoNotFitInProportion)
{
    struct Case
    {
        const char* name;
        double in, out, playable;
        FadeFit::Fades expected;
    };
    // In "both too long" the fades sum to 8 on 4 playable, so both scale by 4/8 to give 3 and 1.
    const Case cases[] = {
        {"both fit", 1.0, 2.0, 10.0, {1.0, 2.0}},
        {"exactly fill the track", 4.0, 6.0, 10.0, {4.0, 6.0}},
        {"a fade-out of an hour on three seconds", 0.0, 3600.0, 3.0, {0.0, 3.0}},
        {"both too long, in proportion", 6.0, 2.0, 4.0, {3.0, 1.0}},
        {"negative fades are none", -1.0, -2.0, 4.0, {0.0, 0.0}},
        {"nothing to play: no fade", 2.0, 2.0, 0.0, {0.0, 0.0}},
    };
    for (const auto& c : cases)
    {
        const auto fitted = FadeFit::fit(c.in, c.out, c.playable);
        EXPECT_DOUBLE_EQ(fitted.in, c.expected.in) << c.name;
        EXPECT_DOUBLE_EQ(fitted.out, c.expected.out) << c.name;
        // Fits holds when the sum fits, or when it is zero or less, as with two negative fades.
        EXPECT_EQ(FadeFit::fits(c.in, c.out, c.playable), c.in + c.out <= c.playable || c.in + c.out <= 0.0)
            << c.name;
    }
}
