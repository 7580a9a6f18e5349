#include "support/EngineRig.h"

#include <gtest/gtest.h>

#include <algorithm>

// HOST: the player follows the host's transport when asked to, and never asks the host otherwise.
namespace
{
using Heard = EngineRig::Heard;

class ScriptedPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        ++timesAsked;
        PositionInfo info;
        info.setIsPlaying(playing);
        return info;
    }

    bool playing = false;
    mutable int timesAsked = 0;
};

bool allSilent(const std::vector<Heard>& timeline)
{
    return std::all_of(timeline.begin(), timeline.end(), [](const Heard& h) { return h.isSilence(); });
}
} // namespace

TEST(HostTransport, OffByDefaultAndThePlayHeadIsNeverAsked)
{
    EngineRig rig(512);
    rig.addTrack(0, 44100);
    ScriptedPlayHead head;
    head.playing = true;
    rig.playHead = &head;

    EXPECT_FALSE(rig.engine.getTransport().followHost.load());
    EXPECT_TRUE(allSilent(rig.renderBlocks(3)));
    EXPECT_EQ(head.timesAsked, 0);
}

TEST(HostTransport, HostStartPlaysInTheSameBlockAndHostStopPauses)
{
    EngineRig rig(512);
    // Where the host's start and stop land, block by block: without the 5 ms pause ramp.
    rig.useHardCuts();
    rig.addTrack(0, 44100).setCue(0.25f);
    ScriptedPlayHead head;
    rig.playHead = &head;
    rig.engine.getTransport().followHost = true;

    EXPECT_TRUE(allSilent(rig.renderBlocks(2)));

    // The first block of a bounce already plays, from the cue.
    head.playing = true;
    const auto rolling = rig.renderBlocks(2);
    EXPECT_TRUE(isRun(rolling, 0, rolling.size(), 0, 11025));

    head.playing = false;
    EXPECT_TRUE(allSilent(rig.renderBlocks(2)));
    EXPECT_TRUE(rig.engine.getTransport().stopped.load());

    // Paused, not stopped at the cue: it goes on where it was.
    head.playing = true;
    const auto again = rig.renderBlocks(1);
    EXPECT_TRUE(isRun(again, 0, again.size(), 0, 11025 + 2 * 512));
}

TEST(HostTransport, PlayStillWorksWhileTheHostStandsStill)
{
    EngineRig rig(512);
    rig.addTrack(0, 44100);
    ScriptedPlayHead head;
    rig.playHead = &head;
    rig.engine.getTransport().followHost = true;
    rig.renderBlocks(1);

    rig.engine.togglePlay();
    const auto timeline = rig.renderBlocks(2);
    EXPECT_TRUE(isRun(timeline, 0, timeline.size(), 0, 0));
    EXPECT_GT(head.timesAsked, 0);
}
