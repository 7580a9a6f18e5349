/*
 * Checks LossySeekPlan::choose against tables of target frame, decoder frame, stream length and
 * grid, and the choice it returns: decode on from where the decoder is, seek to a point, or start
 * from the file's beginning. The first table uses a grid of period 1 and offset 0, so only the
 * pre-roll and the file's end shape the seek point. The second uses MP3-like grids, where the
 * point must also land on the grid, or where no seek is allowed at all.
 */
#include "media/LossySeekPlan.h"

#include <gtest/gtest.h>

namespace
{
using From = LossySeekPlan::From;

TEST(LossySeekPlan, SeeksBeforeTheTargetAwayFromTheEndAndDecodesOnWhenThatCostsNoMore)
{
    constexpr juce::int64 hour = 1000000;
    constexpr juce::int64 preRoll = 20000;
    const struct
    {
        const char* what;
        juce::int64 length;
        juce::int64 target;
        juce::int64 decoderPosition;
        From from;
        juce::int64 seekPoint;
    } cases[] = {
        {"far ahead", hour, 500000, 0, From::seekPoint, 480000},
        {"back", hour, 100000, 600000, From::seekPoint, 80000},
        {"one frame back", hour, 499999, 500000, From::seekPoint, 479999},
        {"just ahead", hour, 500000, 490000, From::decoderPosition, 0},
        {"ahead by the pre-roll", hour, 500000, 480000, From::decoderPosition, 0},
        {"ahead by more than the pre-roll", hour, 500000, 479999, From::seekPoint, 480000},
        {"near the start", hour, 15000, 600000, From::fileStart, 0},
        {"at the pre-roll", hour, 20000, 600000, From::fileStart, 0},
        {"the start", hour, 0, 1, From::fileStart, 0},
        {"the last frame", hour, hour - 1, 0, From::seekPoint, hour - 2 * preRoll},
        {"the last stretch, from before it", hour, hour - 10000, 100, From::seekPoint, hour - 2 * preRoll},
        {"the last stretch, from within it", hour, hour - 10, hour - 2 * preRoll + 5, From::decoderPosition,
         0},
        {"back in a file shorter than two pre-rolls", 36000, 30000, 35000, From::fileStart, 0},
    };
    for (const auto& c : cases)
    {
        // Seek point = target minus 20000, but no later than length minus 40000: a decoder at or
        // past that point and not past the target decodes on; a point below zero, or any backward
        // move in a file under 40000 frames, starts from the file.
        const auto plan = LossySeekPlan::choose(c.target, c.decoderPosition, c.length, {preRoll, 1, 0, true});
        EXPECT_EQ(plan.from, c.from) << c.what;
        if (c.from == From::seekPoint)
        {
            EXPECT_EQ(plan.seekPoint, c.seekPoint) << c.what;
        }
    }
}
// An MP3's seeks start on frames of the same parity as its first; mono MPEG-2 streams never seek.
TEST(LossySeekPlan, AnMp3SeeksOnItsGridOrNotAtAll)
{
    constexpr juce::int64 length = 10000000;
    // The first field matches the pre-roll used above; period and offset fix which frames a seek
    // may land on, and false forbids seeking.
    const LossySeekPlan::Grid mpeg1{20000, 2304, 1105, true};
    const LossySeekPlan::Grid monoMpeg2{20000, 1152, 1105, false};
    const struct
    {
        const char* what;
        LossySeekPlan::Grid grid;
        juce::int64 target;
        juce::int64 decoderPosition;
        From from;
        juce::int64 seekPoint;
    } cases[] = {
        // 500000 - 20000 = 480000; (480000 + 1105) % 2304 = 1873.
        {"between grid points", mpeg1, 500000, 0, From::seekPoint, 480000 - 1873},
        {"on a grid point", mpeg1, 478127 + 20000, 0, From::seekPoint, 478127},
        {"ahead of the grid point before", mpeg1, 500000, 478200, From::decoderPosition, 0},
        {"before the grid point before", mpeg1, 500000, 478100, From::seekPoint, 478127},
        {"mono MPEG-2, ahead", monoMpeg2, 5000000, 10, From::decoderPosition, 0},
        {"mono MPEG-2, back", monoMpeg2, 5000000, 5000001, From::fileStart, 0},
    };
    for (const auto& c : cases)
    {
        const auto plan = LossySeekPlan::choose(c.target, c.decoderPosition, length, c.grid);
        EXPECT_EQ(plan.from, c.from) << c.what;
        if (c.from == From::seekPoint)
        {
            EXPECT_EQ(plan.seekPoint, c.seekPoint) << c.what;
            // 478127 + 1105 = 479232 = 208 × 2304, so the chosen point lies on the grid.
            EXPECT_EQ((plan.seekPoint + c.grid.offset) % c.grid.period, 0) << c.what;
        }
    }
}
} // namespace
