#include "engine/PartPlan.h"

#include <gtest/gtest.h>

// How far a part plays and how it joins the next track, without an engine: 1 s tracks at 44.1 kHz
// in blocks of 512, the track with 1000 frames left to hear.
TEST(PartPlan, PlaysUpToWhereTheNextIsDueAndJoinsOnlyWhereANextFollowsByItself)
{
    auto inputs = []
    {
        PartPlan::Inputs in;
        in.gapSeconds = 0.5;
        in.outgoingPlays = 1.0;
        in.incomingPlays = 1.0;
        in.framesHearing = 1000;
        in.numFrames = 512;
        return in;
    };
    struct Case
    {
        const char* name;
        PartPlan::Inputs in;
        juce::int64 due;
        bool overlaps;
    };
    std::vector<Case> cases;
    cases.push_back({"the gap follows the track", inputs(), 1000 + 22050, false});
    {
        auto in = inputs();
        in.gapSeconds = -0.01;
        cases.push_back({"a gap below 0 starts the next over the rest", in, 1000 - 441, true});
        in.outgoingFramesLeft = 600;
        cases.push_back({"not while the last outgoing voice still sounds", in, 1000, false});
        in.outgoingFramesLeft = 0;
        in.joinsNext = false;
        cases.push_back({"no next track: a gap below 0 is none", in, 1000, false});
    }
    {
        auto in = inputs();
        in.joinsNext = false;
        cases.push_back({"the last track keeps its gap", in, 1000 + 22050, false});
        in.stopsAfter = true;
        cases.push_back({"a stop mark stops on the last sample", in, 1000, false});
    }
    {
        auto in = inputs();
        in.crossfadeSeconds = 0.02;
        cases.push_back({"a crossfade starts before the end, with no gap", in, 1000 - 882, true});
        in.joinsNext = false;
        cases.push_back({"a crossfade and no next track: no gap either", in, 1000, false});
    }
    {
        auto in = inputs();
        in.crossfadeSeconds = 0.02;
        in.framesBeforeSegue = 300;
        cases.push_back({"a segue starts the next there, whatever the crossfade", in, 300, true});
        in.framesBeforeSegue = 1000;
        cases.push_back({"a segue at the end is no overlap", in, 1000 - 882, true});
        in.framesBeforeSegue = 300;
        in.joinsNext = false;
        in.stopsAfter = true;
        cases.push_back({"a stop mark wins over a segue", in, 1000, false});
    }
    {
        auto in = inputs();
        in.cueOverrun = 0.25;
        in.framesHearing = 0;
        cases.push_back({"a cue past the end counts against the gap", in, 11025, false});
    }
    for (const auto& c : cases)
    {
        const auto plan = PartPlan::make(c.in);
        EXPECT_EQ(plan.framesUntilDue, c.due) << c.name;
        EXPECT_EQ(plan.frames, (int)std::min<juce::int64>(512, c.due)) << c.name;
        EXPECT_EQ(plan.overlaps, c.overlaps) << c.name;
    }
}
