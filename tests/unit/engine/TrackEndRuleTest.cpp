#include "engine/TrackEndRule.h"

#include <gtest/gtest.h>

#include <vector>

// The end of a block: a table of the situations the engine meets, without a stream or a thread.
TEST(TrackEndRule, DecidesTheEndTheLoopTheAdvanceAndTheCrossfadeStart)
{
    using Outcome = TrackEndRule::Outcome;
    // A 10 s track at 44.1 kHz; a block of 512 frames moves the heard position by 512 frames.
    auto at = [](float position)
    {
        TrackEndRule::Block block;
        block.positionSeconds = position;
        block.lengthSeconds = 10.0f;
        block.fileRate = 44100.0;
        block.totalFrames = 441000.0;
        block.heardFrame = (double)position * 44100.0;
        block.heardFrameAfterNextBlock = block.heardFrame + 512.0;
        return block;
    };
    struct Case
    {
        const char* name;
        TrackEndRule::Block block;
        Outcome expected;
    };
    std::vector<Case> cases;
    cases.push_back({"mid-track", at(5.0f), Outcome::keepPlaying});
    cases.push_back({"at the end, no gap", at(10.0f), Outcome::advance});
    {
        auto block = at(10.5f);
        block.gapSeconds = 1.0f;
        cases.push_back({"inside the gap", block, Outcome::keepPlaying});
        block.positionSeconds = 11.0f;
        cases.push_back({"the gap has passed", block, Outcome::advance});
    }
    {
        auto block = at(10.0f);
        block.looping = true;
        cases.push_back({"LOOP on: back to the start", block, Outcome::loopToStart});
        block.looping = false;
        block.mayChangeTrack = false;
        cases.push_back({"the index is being moved: wait", block, Outcome::endWithoutMove});
    }
    {
        // The cue lay 2 s beyond the end: the end counts from the cue.
        auto block = at(8.5f);
        block.cueOverrunSeconds = 2.0f;
        cases.push_back({"cue beyond the end", block, Outcome::advance});
    }
    {
        auto block = at(8.0f);
        block.crossfadeSeconds = 2.0;
        // 8 s + 512 frames passes 10 s - 2 s: the last boundary before the crossfade's length.
        cases.push_back({"crossfade starts", block, Outcome::startCrossfade});
        block.heardFrameAfterNextBlock = 8.0 * 44100.0 - 1.0;
        block.heardFrame = block.heardFrameAfterNextBlock - 512.0;
        cases.push_back({"a block too early for the crossfade", block, Outcome::keepPlaying});
    }
    for (const auto& [name, field] : std::vector<std::pair<const char*, bool TrackEndRule::Block::*>>{
             {"no crossfade while looping", &TrackEndRule::Block::looping},
             {"no crossfade while one runs", &TrackEndRule::Block::crossfadeRunning}})
    {
        auto block = at(8.0f);
        block.crossfadeSeconds = 2.0;
        block.*field = true;
        cases.push_back({name, block, Outcome::keepPlaying});
    }
    {
        auto block = at(8.0f);
        block.crossfadeSeconds = 2.0;
        block.mayChangeTrack = false;
        cases.push_back({"no crossfade while the index moves", block, Outcome::keepPlaying});
    }

    for (const auto& c : cases)
        EXPECT_EQ(TrackEndRule::decide(c.block), c.expected) << c.name;
}
