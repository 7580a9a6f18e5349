/*
 * Checks TrackJoin::between against a table. It turns a crossfade length, a gap and what the
 * outgoing and incoming tracks play into a join. Each row compares the gap, the overlap, whether
 * fades apply and whether the overlap was shortened.
 */
#include "engine/TrackJoin.h"

#include <gtest/gtest.h>

#include <limits>

// How tracks join, without an engine: the settings against what the two tracks play.
TEST(TrackJoin, OverlapsAreKeptWithinHalfOfWhatEitherTrackPlays)
{
    constexpr auto nan = std::numeric_limits<double>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        // All in seconds; a gap below 0 is expected to come back as an overlap of the same size
        // without fades.
        double crossfade, gap, outgoing, incoming;
        TrackJoin expected;
    };
    // A 10 s crossfade against a 3 s outgoing track expects an overlap of 1.5 s, half of 3, with
    // shortened set. An incoming length of 0 sets no limit. A NaN crossfade leaves the gap as it
    // is, and a NaN or endlessly negative gap expects neither a gap nor an overlap.
    const Case cases[] = {
        {"a gap", 0.0, 2.0, 10.0, 10.0, {2.0, 0.0, false, false}},
        {"no gap", 0.0, 0.0, 10.0, 10.0, {0.0, 0.0, false, false}},
        {"a crossfade replaces the gap", 1.0, 2.0, 10.0, 10.0, {0.0, 1.0, true, false}},
        {"a gap below 0 overlaps without fades", 0.0, -1.5, 10.0, 10.0, {0.0, 1.5, false, false}},
        {"a crossfade longer than half the outgoing track", 10.0, 0.0, 3.0, 30.0, {0.0, 1.5, true, true}},
        {"a crossfade longer than half the incoming track", 10.0, 0.0, 30.0, 4.0, {0.0, 2.0, true, true}},
        {"an overlap longer than the tracks", 0.0, -5.0, 2.0, 2.0, {0.0, 1.0, false, true}},
        {"an incoming length not known yet sets no limit", 2.0, 0.0, 10.0, 0.0, {0.0, 2.0, true, false}},
        {"an outgoing track that plays nothing", 2.0, 0.0, 0.0, 10.0, {0.0, 0.0, true, true}},
        {"a crossfade that is not a number", nan, 1.0, 10.0, 10.0, {1.0, 0.0, false, false}},
        {"a gap that is not a number", 0.0, nan, 10.0, 10.0, {0.0, 0.0, false, false}},
        {"an endless gap below 0", 0.0, -inf, 10.0, 10.0, {0.0, 0.0, false, false}},
    };
    for (const auto& c : cases)
    {
        const auto join = TrackJoin::between(c.crossfade, c.gap, c.outgoing, c.incoming);
        EXPECT_DOUBLE_EQ(join.gapSeconds, c.expected.gapSeconds) << c.name;
        EXPECT_DOUBLE_EQ(join.overlapSeconds, c.expected.overlapSeconds) << c.name;
        EXPECT_EQ(join.fades, c.expected.fades) << c.name;
        EXPECT_EQ(join.shortened, c.expected.shortened) << c.name;
    }
}
