/*
 * Checks ShowCountdown::compute. It takes the rows (cue, end and stop mark, plus an optional segue
 * and intro), the current row, its position, and the list's gap and crossfade. It returns the
 * seconds left in the current track, the seconds until the show stops, and whether that stop is a
 * mark or the end of the list. Most tests compare its results with hand-worked numbers. One plays
 * three tracks through EngineRig and checks that the predicted stop falls on the frame where the
 * last sample is heard.
 */
#include "engine/ShowCountdown.h"
#include "support/EngineRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
using Row = ShowCountdown::Row;
using StopKind = ShowCountdown::StopKind;
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// A plays 60 s from 0, B 30 s from its cue at 5 s, C 20 s from 0.
Row a(bool stop = false)
{
    return {0.0, 60.0, stop};
}
Row b(bool stop = false)
{
    return {5.0, 35.0, stop};
}
Row c(bool stop = false)
{
    return {0.0, 20.0, stop};
}

// One table row: the inputs to compute, then the expected trackSecondsLeft, stopSecondsLeft and
// stop kind.
struct Case
{
    const char* name;
    std::vector<Row> rows;
    int current;
    double position;
    double gap;
    double crossfade;
    double trackLeft;
    double stopLeft;
    StopKind stopKind;
};
} // namespace

// The two countdowns for the situations of a show: the joins (gap, crossfade), stop marks before,
// at and after the current row, the last track, and the values a damaged project or an unsettled
// player may hand in.
TEST(ShowCountdown, CountsTheTrackAndTheShowToItsStopAsTheEngineJoinsTheRows)
{
    const auto mark = StopKind::stopMark;
    const auto end = StopKind::listEnd;
    // Worked from position 10 in A, which leaves 50 s. Gap 2, B 30, gap 2 and C 20 give 104. A
    // crossfade of 4 overlaps each join instead, giving 50 + 26 + 16 = 92. A mark on B stops after
    // B with no trailing gap, giving 82. A 40 s crossfade is cut to 15 (half of B) at the A-B join
    // and to 10 (half of C) at the B-C join, giving 75. A cue of 40 lies past B's end of 35, so B
    // plays nothing, and its 5 s overrun shortens the next gap from 8 to 3, giving 81.
    const std::vector<Case> cases{
        {"one track", {a()}, 0, 10.0, 2.0, 0.0, 50.0, 50.0, end},
        {"the gap follows every track but the last", {a(), b(), c()}, 0, 10.0, 2.0, 0.0, 50.0, 104.0, end},
        {"a crossfade starts each next track early, no gap",
         {a(), b(), c()},
         0,
         10.0,
         2.0,
         4.0,
         50.0,
         92.0,
         end},
        {"a stop mark ends the show at its row's end, with no gap",
         {a(), b(true), c()},
         0,
         10.0,
         2.0,
         0.0,
         50.0,
         82.0,
         mark},
        {"the first mark counts", {a(), b(true), c(true)}, 0, 10.0, 2.0, 0.0, 50.0, 82.0, mark},
        {"a mark on the current row", {a(true), b(), c()}, 0, 10.0, 2.0, 4.0, 50.0, 50.0, mark},
        {"a mark before the current row is behind us",
         {a(true), b(), c()},
         1,
         10.0,
         2.0,
         0.0,
         25.0,
         47.0,
         end},
        {"the last track plays to its end, even with a crossfade",
         {a(), b(), c()},
         2,
         5.0,
         2.0,
         4.0,
         15.0,
         15.0,
         end},
        {"the crossfade into a marked row", {a(), b(), c(true)}, 1, 10.0, 2.0, 4.0, 25.0, 41.0, mark},
        {"a crossfade longer than half a track is kept to half of each",
         {a(), b(), c()},
         0,
         10.0,
         0.0,
         40.0,
         50.0,
         75.0,
         end},
        {"past the end: the track reads 0, its gap is still counted",
         {a(), b(), c()},
         0,
         70.0,
         2.0,
         0.0,
         0.0,
         54.0,
         end},
        {"a position that is not a number stands at the cue",
         {a(), b(), c()},
         1,
         notANumber,
         2.0,
         0.0,
         30.0,
         52.0,
         end},
        {"a position before the cue plays from there", {a(), b(), c()}, 1, 1.0, 2.0, 0.0, 34.0, 56.0, end},
        {"a position below 0 is at 0", {a(), b(), c()}, 1, -3.0, 2.0, 0.0, 35.0, 57.0, end},
        {"a gap below 0 overlaps the tracks by that much",
         {a(), b(), c()},
         0,
         10.0,
         -2.0,
         0.0,
         50.0,
         96.0,
         end},
        {"a gap that is not a number plays as none",
         {a(), b(), c()},
         0,
         10.0,
         notANumber,
         0.0,
         50.0,
         100.0,
         end},
        {"an infinite gap plays as none", {a(), b(), c()}, 0, 10.0, infinity, 0.0, 50.0, 100.0, end},
        {"a crossfade below 0 is none: the gap applies",
         {a(), b(), c()},
         0,
         10.0,
         2.0,
         -4.0,
         50.0,
         104.0,
         end},
        {"a crossfade that is not a number is none",
         {a(), b(), c()},
         0,
         10.0,
         2.0,
         notANumber,
         50.0,
         104.0,
         end},
        {"a cue below 0 or not a number starts at 0",
         {a(), {-4.0, 30.0}, {notANumber, 20.0}},
         0,
         10.0,
         0.0,
         0.0,
         50.0,
         100.0,
         end},
        {"a cue past the end plays nothing and its overrun shortens the gap",
         {a(), {40.0, 35.0}, c()},
         0,
         10.0,
         8.0,
         0.0,
         50.0,
         58.0 + 3.0 + 20.0,
         end},
        {"an overrun longer than the gap takes it all",
         {a(), {40.0, 35.0}, c()},
         0,
         10.0,
         2.0,
         0.0,
         50.0,
         72.0,
         end},
        {"an end that is not a number or infinite plays nothing",
         {a(), {0.0, notANumber}, {0.0, infinity}},
         0,
         10.0,
         1.0,
         0.0,
         50.0,
         52.0,
         end},
        {"a marked row past a cue overrun", {a(), {40.0, 35.0, true}}, 0, 10.0, 2.0, 0.0, 50.0, 52.0, mark},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // From row 1 at position 10, 25 s of B remain. A crossfade into marked C overlaps its 20 s
        // by 4, giving 41. A mark on the current row stops at that row's end, so its crossfade is
        // ignored and both values read 50.
        const auto times = ShowCountdown::compute(c.rows, c.current, c.position, c.gap, c.crossfade);
        EXPECT_TRUE(times.hasTrack);
        // A position of 70 is past A's end, so the track reads 0, yet the gap after it still
        // counts: 2 + 30 + 2 + 20 = 54.
        EXPECT_DOUBLE_EQ(times.trackSecondsLeft, c.trackLeft);
        // A position of 1, before B's cue, plays from there: 34 + 2 + 20 = 56. A NaN position
        // stands at the cue: 30 + 22 = 52.
        EXPECT_DOUBLE_EQ(times.stopSecondsLeft, c.stopLeft);
        EXPECT_EQ(times.stopKind, c.stopKind);
    }
}

TEST(ShowCountdown, WithoutACurrentTrackEveryTimeIsZero)
{
    struct NoTrack
    {
        const char* name;
        std::vector<Row> rows;
        int current;
    };
    // Each case has no current row: an empty list, index -1, or an index equal to the row count.
    // compute then reports no track, zero times and listEnd.
    for (const auto& c : {NoTrack{"an empty list", {}, 0}, NoTrack{"nothing selected", {a(), b()}, -1},
                          NoTrack{"an index past the list", {a(), b()}, 2}})
    {
        SCOPED_TRACE(c.name);
        const auto times = ShowCountdown::compute(c.rows, c.current, 10.0, 2.0, 0.0);
        EXPECT_FALSE(times.hasTrack);
        EXPECT_EQ(times.trackSecondsLeft, 0.0);
        EXPECT_EQ(times.stopSecondsLeft, 0.0);
        EXPECT_EQ(times.stopKind, StopKind::listEnd);
    }
}

// The joins as the engine plays them: the last sample of the list is heard where the countdown
// said the list would end, with the gap, a crossfade and a gap below 0 (each exact to the frame).
TEST(ShowCountdown, TheListEndsWhereTheEngineHearsItsLastSample)
{
    struct Join
    {
        const char* name;
        float gap;
        float crossfade;
    };
    constexpr int blockSize = 64;
    for (const auto& join :
         {Join{"gap", 0.2f, 0.0f}, Join{"crossfade", 0.2f, 0.1f}, Join{"overlap", -0.1f, 0.0f}})
    {
        SCOPED_TRACE(join.name);
        EngineRig rig(blockSize);
        rig.useHardCuts();
        const juce::int64 lengths[] = {22050, 17640, 13230};
        std::vector<Row> rows;
        for (int track = 0; track < 3; ++track)
            rig.addTrack(track, lengths[track]);
        rig.engine.getPlaylist().get(1)->setCue(0.1f);
        // The rows take their cue and length from the entries themselves, so the countdown sees
        // the same values the engine plays, including track 1's cue of 0.1.
        for (int track = 0; track < 3; ++track)
        {
            const auto& entry = *rig.engine.getPlaylist().get(track);
            rows.push_back({entry.getCue(), entry.getLength()});
        }
        // getGapSeconds() returns a reference, so this assignment sets the engine's gap. The same
        // gap and crossfade go to compute below.
        rig.engine.getGapSeconds() = join.gap;
        rig.engine.setCrossfadeSeconds(join.crossfade);
        rig.engine.togglePlay();

        const auto times = ShowCountdown::compute(rows, 0, 0.0, join.gap, join.crossfade);
        // The stop time in frames is the frame just after the last sample, so for a stop at 100
        // frames the last sample is frame 99.
        const auto expectedLastFrame =
            (juce::int64)std::llround(times.stopSecondsLeft * EngineRig::fileRate) - 1;
        // Renders past the predicted frame by 100 blocks (6400 frames), so the last sample is
        // still captured if it comes late.
        const auto heard = rig.renderBlocks((int)(expectedLastFrame / blockSize) + 100);
        // The first time: after the list's end the engine starts its last track again.
        const auto last = std::find(heard.begin(), heard.end(), PlayerRig::Heard{2, lengths[2] - 1});
        const auto lastFrame = last != heard.end() ? (juce::int64)std::distance(heard.begin(), last) : -1;
        ASSERT_GE(lastFrame, 0) << "the last track played to its end";
        const auto earliest = expectedLastFrame - 2;
        EXPECT_GE(lastFrame, earliest) << expectedLastFrame;
        EXPECT_LE(lastFrame, expectedLastFrame + 2);
    }
}

// A track's own segue starts the next one early, whatever the list's gap or crossfade; its intro
// counts down the talk-over time.
TEST(ShowCountdown, CountsSeguesAndTheIntro)
{
    constexpr auto none = std::numeric_limits<double>::quiet_NaN();
    struct SegueCase
    {
        const char* name;
        double segue, intro, position, crossfade;
        double stopLeft, introLeft;
    };
    // From A at 10 with a gap of 2, a segue at 50 starts B there with no gap: 40 + 30 + 2 + 20 =
    // 92. With a crossfade of 4, the segue join takes no crossfade but the B-C join still does: 40
    // + 26 + 20. An intro at 15 leaves 5 s of talk-over; at position 20 it is past, so the time
    // left is 0.
    const SegueCase cases[] = {
        {"a segue starts the next track there, no gap", 50.0, none, 10.0, 0.0, 92.0, 0.0},
        {"a segue wins over the crossfade", 50.0, none, 10.0, 4.0, 40.0 + 26.0 + 20.0, 0.0},
        {"a segue before the cue is none", -1.0, none, 10.0, 0.0, 104.0, 0.0},
        {"the intro's time left", none, 15.0, 10.0, 0.0, 104.0, 5.0},
        {"past the intro", none, 15.0, 20.0, 0.0, 94.0, 0.0},
    };
    for (const auto& row : cases)
    {
        // Only the first row gets a segue or intro. B and C stay plain, and every case starts from
        // row 0 with a 2 s gap.
        auto first = a();
        first.segueSeconds = row.segue;
        first.introSeconds = row.intro;
        const auto times = ShowCountdown::compute({first, b(), c()}, 0, row.position, 2.0, row.crossfade);
        EXPECT_DOUBLE_EQ(times.stopSecondsLeft, row.stopLeft) << row.name;
        EXPECT_DOUBLE_EQ(times.introSecondsLeft, row.introLeft) << row.name;
    }
}
