// Tracks that start over the previous one's end, tested on the rendered samples: a gap below 0
// overlaps two tracks as they are, exactly to the frame whatever the block size; an overlap or a
// crossfade longer than the tracks allow is kept to half of each, so every track is heard whole.
#include "support/EngineRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double rate = EngineRig::fileRate;
constexpr juce::int64 oneSecond = (juce::int64)rate;

// Each track sounds on one channel only, with a sample value that says which file sample it is, so
// that each channel shows one voice exactly while the other plays over it.
float sampleOf(juce::int64 index)
{
    return (float)(index + 1) / 131072.0f;
}

void addOneSidedTrack(EngineRig& rig, const juce::String& name, int channel, juce::int64 frames,
                      float cue = 0.0f)
{
    const auto file = rig.folder.file(name);
    ASSERT_TRUE(fixtures::writeAudioFile(
        file, rate, 2, frames, [channel](int c, juce::int64 i) { return c == channel ? sampleOf(i) : 0.0f; },
        32));
    auto& playlist = rig.engine.getPlaylist();
    playlist.addFile(file);
    playlist.get(playlist.size() - 1)->setCue(cue);
}

struct Channels
{
    std::vector<float> left, right;
};

Channels renderSeconds(EngineRig& rig, double seconds)
{
    Channels out;
    const auto blocks = (int)std::ceil(seconds * rate / rig.blockSize);
    for (int b = 0; b < blocks; ++b)
    {
        if (rig.realtime)
            rig.waitForStreaming();
        const auto& block = rig.render();
        out.left.insert(out.left.end(), block.getReadPointer(0),
                        block.getReadPointer(0) + block.getNumSamples());
        out.right.insert(out.right.end(), block.getReadPointer(1),
                         block.getReadPointer(1) + block.getNumSamples());
    }
    return out;
}

long firstSounding(const std::vector<float>& channel, size_t from = 0)
{
    for (size_t i = from; i < channel.size(); ++i)
        if (channel[i] != 0.0f)
            return (long)i;
    return -1;
}

struct OverlapCase
{
    int blockSize;
    bool realtime;
};

void PrintTo(const OverlapCase& c, std::ostream* os)
{
    *os << "blocks of " << c.blockSize << (c.realtime ? ", real time" : ", offline");
}
} // namespace

class GapBelowZeroTest : public ::testing::TestWithParam<OverlapCase>
{
};

// Track 0 (1 s, left) plays every sample to its end; track 1 (1 s, right, cue 0.1 s) starts at its
// cue exactly 0.25 s before track 0's last sample, at its level; the last track keeps its end.
TEST_P(GapBelowZeroTest, OverlapsTheTracksByTheGapAndKeepsEveryEnd)
{
    const auto param = GetParam();
    EngineRig rig(param.blockSize, rate, param.realtime);
    addOneSidedTrack(rig, "left.wav", 0, oneSecond);
    addOneSidedTrack(rig, "right.wav", 1, oneSecond, 0.1f);
    rig.engine.getGapSeconds().store(-0.25f);
    if (param.realtime)
        rig.waitForStreaming();
    rig.engine.togglePlay();

    const auto out = renderSeconds(rig, 2.5);
    EXPECT_EQ(rig.engine.getStreamingStatistics().missingFrames, 0);
    for (juce::int64 i = 0; i < oneSecond; ++i)
        ASSERT_EQ(out.left[(size_t)i], sampleOf(i)) << "track 0 is played whole and untouched, frame " << i;
    EXPECT_EQ(firstSounding(out.left, (size_t)oneSecond), -1) << "nothing of track 0 after its end";

    const auto overlap = (juce::int64)(0.25 * rate);
    const auto cue = (juce::int64)(0.1 * rate);
    const auto start = oneSecond - overlap;
    ASSERT_EQ(firstSounding(out.right), (long)start);
    for (juce::int64 i = 0; i < oneSecond - cue; ++i)
        ASSERT_EQ(out.right[(size_t)(start + i)], sampleOf(cue + i))
            << "track 1 plays from its cue to its last sample, frame " << i;
}

INSTANTIATE_TEST_SUITE_P(Blocks, GapBelowZeroTest,
                         ::testing::Values(OverlapCase{16, false}, OverlapCase{512, false},
                                           OverlapCase{8192, false}, OverlapCase{512, true}));

// A crossfade of 10 s between tracks of 1 s: each join is kept to 0.5 s, so the middle track fades
// in over its first half and out over its second, and is heard at its level between them.
TEST(TrackOverlap, ACrossfadeLongerThanTheTracksIsKeptToHalfOfEach)
{
    EngineRig rig(512);
    addOneSidedTrack(rig, "a.wav", 0, oneSecond);
    addOneSidedTrack(rig, "b.wav", 1, oneSecond);
    addOneSidedTrack(rig, "c.wav", 0, oneSecond);
    rig.engine.setCrossfadeSeconds(10.0f);
    rig.engine.togglePlay();

    const auto out = renderSeconds(rig, 2.5);
    const auto half = oneSecond / 2;
    // Track b starts half a second before a's end and c half a second before b's.
    EXPECT_EQ(firstSounding(out.right), (long)half + 1) << "b's first frame has gain 0";
    const auto middle = (size_t)(half + half);
    EXPECT_NEAR(out.right[middle], sampleOf(half), 1.0e-4f) << "b is heard at its level at its middle";
    EXPECT_EQ(out.left[middle], 0.0f) << "a is over and c has not started at b's middle";
    EXPECT_NE(out.left[middle + 2], 0.0f) << "c starts at b's middle";
    EXPECT_EQ(out.right[(size_t)(2 * half + oneSecond / 2 + 1)], 0.0f) << "b is over";
}

class SegueTest : public ::testing::TestWithParam<bool>
{
};

// A 44.1 kHz track 0 (left) with its segue at 0.6 s, played at 48 kHz: track 1 (right) starts at
// the segue's frame at the host's rate, both sound in the overlap, and track 0 plays on to its end;
// the gap and the crossfade of the list give way to the file's own segue. With a stop mark on
// track 0 there is no segue.
TEST_P(SegueTest, TheNextTrackStartsAtTheSegueOverTheTailAndAStopMarkWins)
{
    const bool realtime = GetParam();
    for (const bool marked : {false, true})
    {
        SCOPED_TRACE(marked ? "with a stop mark" : "segue");
        constexpr double hostRate = 48000.0;
        EngineRig rig(512, hostRate, realtime);
        const auto level = [](int channel)
        { return [channel](int c, juce::int64) { return c == channel ? 0.5f : 0.0f; }; };
        for (int t = 0; t < 2; ++t)
        {
            const auto file = rig.folder.file("t" + juce::String(t) + ".wav");
            ASSERT_TRUE(fixtures::writeAudioFile(file, rate, 2, oneSecond, level(t), 32));
            rig.engine.getPlaylist().addFile(file);
        }
        auto& first = *rig.engine.getPlaylist().get(0);
        first.setSegue(0.6f);
        first.setStopMark(marked);
        rig.engine.getGapSeconds() = 1.0f;
        rig.engine.setCrossfadeSeconds(0.1f);
        if (realtime)
            rig.waitForStreaming();
        rig.engine.togglePlay();

        std::vector<float> left, right;
        for (int b = 0; b < (int)(1.5 * hostRate) / 512; ++b)
        {
            if (realtime)
                rig.waitForStreaming();
            const auto& block = rig.render();
            left.insert(left.end(), block.getReadPointer(0), block.getReadPointer(0) + 512);
            right.insert(right.end(), block.getReadPointer(1), block.getReadPointer(1) + 512);
        }
        const auto lastLeft = [&]
        {
            long last = -1;
            for (size_t i = 0; i < left.size(); ++i)
                if (std::abs(left[i]) > 1.0e-3f)
                    last = (long)i;
            return last;
        }();
        EXPECT_NEAR((double)lastLeft, hostRate - 1.0, 2.0) << "track 0 plays on to its end";
        const auto firstRight = firstSounding(right);
        if (marked)
        {
            EXPECT_EQ(firstRight, -1) << "a stop mark wins over the segue";
            continue;
        }
        EXPECT_NEAR((double)firstRight, 0.6 * hostRate, 1.0) << "track 1 starts at the segue";
        const auto middle = (size_t)(0.8 * hostRate);
        EXPECT_NEAR(left[middle], 0.5f, 1.0e-3f) << "both sound in the overlap, each at its level";
        EXPECT_NEAR(right[middle], 0.5f, 1.0e-3f);
    }
}

INSTANTIATE_TEST_SUITE_P(RunKinds, SegueTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "realtime" : "offline"; });
