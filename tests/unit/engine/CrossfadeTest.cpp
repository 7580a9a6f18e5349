// Crossfades between tracks, tested on the rendered samples: the overlap's length, its equal-power
// sum, and what next/previous, removals, loop mode and an unreadable next track do to it.
#include "support/EngineRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

namespace
{
constexpr double rate = EngineRig::fileRate;
constexpr int blockSize = 512;

struct Stereo
{
    std::vector<float> left, right;
};

Stereo renderStereo(EngineRig& rig, int numBlocks)
{
    Stereo out;
    for (int b = 0; b < numBlocks; ++b)
    {
        const auto& block = rig.render();
        out.left.insert(out.left.end(), block.getReadPointer(0),
                        block.getReadPointer(0) + block.getNumSamples());
        out.right.insert(out.right.end(), block.getReadPointer(1),
                         block.getReadPointer(1) + block.getNumSamples());
    }
    return out;
}

void addFile(EngineRig& rig, const juce::String& name, double seconds,
             const fixtures::SampleGenerator& generator)
{
    const auto file = rig.folder.file(name);
    ASSERT_TRUE(fixtures::writeAudioFile(file, rate, 2, (juce::int64)(seconds * rate), generator, 32));
    rig.engine.getPlaylist().addFile(file);
}
} // namespace

class CrossfadeRunTest : public ::testing::TestWithParam<bool>
{
};

// In a real-time run both voices play from memory the loader prepared: the incoming track's landing
// pad at its cue, the outgoing one's read-ahead to its end.
TEST_P(CrossfadeRunTest, OverlapLastsTheCrossfadeAndKeepsTheSummedPower)
{
    const bool realtime = GetParam();
    // The outgoing track sounds on the left only, the incoming one on the right only, so that each
    // channel shows one voice's gain.
    EngineRig rig(blockSize, rate, realtime);
    addFile(rig, "left.wav", 3.0, [](int channel, juce::int64) { return channel == 0 ? 0.5f : 0.0f; });
    addFile(rig, "right.wav", 3.0, [](int channel, juce::int64) { return channel == 1 ? 0.5f : 0.0f; });
    rig.engine.setCrossfadeSeconds(1.0f);
    if (realtime)
        rig.waitForStreaming();
    rig.engine.togglePlay();

    Stereo out;
    for (int b = 0; b < (int)(5.5 * rate) / blockSize; ++b)
    {
        if (realtime)
            rig.waitForStreaming();
        const auto block = renderStereo(rig, 1);
        out.left.insert(out.left.end(), block.left.begin(), block.left.end());
        out.right.insert(out.right.end(), block.right.begin(), block.right.end());
    }
    EXPECT_EQ(rig.engine.getStreamingStatistics().missingFrames, 0);
    const auto firstIncoming =
        (size_t)std::distance(out.right.begin(), std::find_if(out.right.begin(), out.right.end(),
                                                              [](float s) { return s > 0.0f; }));
    size_t lastOutgoing = 0;
    for (size_t i = 0; i < out.left.size(); ++i)
        if (out.left[i] > 0.0f)
            lastOutgoing = i;

    const auto crossfadeFrames = (size_t)rate;
    // The incoming voice's first frame has gain 0; it starts exactly the crossfade's length before
    // the outgoing track's end (3 s), inside a block.
    EXPECT_EQ(firstIncoming, (size_t)(2.0 * rate) + 1);
    EXPECT_NEAR((double)(lastOutgoing - firstIncoming + 2), (double)crossfadeFrames, 2.0) << "the overlap";

    for (size_t i = 0; i + 1 < firstIncoming; ++i)
        ASSERT_EQ(out.left[i], 0.5f) << "before the crossfade the outgoing track is untouched, frame " << i;
    for (size_t i = firstIncoming; i < firstIncoming + crossfadeFrames; ++i)
    {
        const auto power = out.left[i] * out.left[i] + out.right[i] * out.right[i];
        ASSERT_NEAR(power, 0.25f, 0.25f * 0.01f) << "frame " << i - firstIncoming << " of the crossfade";
    }
    for (size_t i = firstIncoming + crossfadeFrames; i < firstIncoming + crossfadeFrames + rate; ++i)
        ASSERT_EQ(out.right[i], 0.5f) << "after the crossfade the incoming track is untouched";
}

INSTANTIATE_TEST_SUITE_P(RunKinds, CrossfadeRunTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "realtime" : "offline"; });

TEST(Crossfade, ConstantLevelNoiseCrossfadedWithItselfStaysWithinHalfADecibel)
{
    EngineRig rig(blockSize);
    const auto seconds = 3.0;
    std::vector<float> noise((size_t)(seconds * rate));
    std::mt19937 random(17);
    std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
    for (auto& sample : noise)
        sample = uniform(random);
    // The same file twice: the crossfade lays its end over its own start.
    const auto file = rig.folder.file("noise.wav");
    ASSERT_TRUE(fixtures::writeAudioFile(
        file, rate, 2, (juce::int64)noise.size(), [&noise](int, juce::int64 i) { return noise[(size_t)i]; },
        32));
    rig.engine.getPlaylist().addFile(file);
    rig.engine.getPlaylist().addFile(file);
    rig.engine.setCrossfadeSeconds(1.0f);
    rig.engine.togglePlay();

    const auto out = renderStereo(rig, (int)(5.0 * rate) / blockSize);
    const auto expectedRms = 0.5 / std::sqrt(3.0);
    constexpr size_t window = 4096;
    double quietest = 100.0, loudest = -100.0;
    for (size_t start = 0; start + window <= out.left.size() - window; start += window / 2)
    {
        double sum = 0.0;
        for (size_t i = start; i < start + window; ++i)
            sum += (double)out.left[i] * out.left[i];
        const auto decibels = 20.0 * std::log10(std::sqrt(sum / window) / expectedRms);
        quietest = std::min(quietest, decibels);
        loudest = std::max(loudest, decibels);
    }
    EXPECT_GT(quietest, -0.5);
    EXPECT_LT(loudest, 0.5);
    EXPECT_EQ(rig.engine.getTransport().currentIndex.load(), 1);
}

//==================================================================================================
namespace
{
// Three two-second tracks with a half-second crossfade; the case acts in the middle of the first
// crossfade (1.75 s).
struct EdgeCase
{
    const char* name;
    std::function<void(EngineRig&)> arrange;
    std::function<void(EngineRig&)> act;
    // What the output is made of once every fade of the action is over.
    std::function<void(EngineRig&, const std::vector<EngineRig::Heard>&)> check;
};

juce::MidiMessage previousMessage()
{
    return juce::MidiMessage::controllerEvent(1, 17, 127);
}

const EdgeCase edgeCases[] = {
    {"next chosen while crossfading: the third track alone, 5 ms later", [](EngineRig&) {},
     [](EngineRig& rig) { rig.engine.getPlaylist().select(2); },
     [](EngineRig&, const std::vector<EngineRig::Heard>& later)
     { EXPECT_TRUE(isRun(later, 0, later.size(), 2, later.front().index)); }},
    {"previous by MIDI while crossfading: the first track again from its cue",
     [](EngineRig& rig) { rig.engine.getMidiMap().setMessageKey(PreviousTrack, "b0 11 7f"); },
     [](EngineRig& rig) { rig.render(EngineRig::midi({previousMessage()})); },
     [](EngineRig& rig, const std::vector<EngineRig::Heard>& later)
     {
         EXPECT_EQ(rig.engine.getTransport().currentIndex.load(), 0);
         EXPECT_TRUE(isRun(later, 0, later.size(), 0, later.front().index));
         // Restarted at its cue 0.3 s before (it had played 1.75 s).
         EXPECT_LT(later.front().index, (juce::int64)(0.4 * rate)) << "it starts again at its cue";
     }},
    {"the outgoing track removed: the fade goes on, then the incoming track alone", [](EngineRig&) {},
     [](EngineRig& rig) { rig.engine.getPlaylist().remove(0); },
     [](EngineRig& rig, const std::vector<EngineRig::Heard>& later)
     {
         EXPECT_EQ(rig.engine.getTransport().currentIndex.load(), 0);
         EXPECT_TRUE(isRun(later, 0, later.size(), 1, later.front().index));
     }},
    {"the incoming track removed: the one after it ramps in", [](EngineRig&) {},
     [](EngineRig& rig) { rig.engine.getPlaylist().remove(1); },
     [](EngineRig&, const std::vector<EngineRig::Heard>& later)
     { EXPECT_TRUE(isRun(later, 0, later.size(), 2, later.front().index)); }},
    // The engine chose it, as auto-advance does: it moves on to the next track that can be read.
    {"the next track unreadable: the one after it comes in",
     [](EngineRig& rig) { ASSERT_TRUE(rig.trackFile(1).deleteFile()); }, [](EngineRig&) {},
     [](EngineRig& rig, const std::vector<EngineRig::Heard>& later)
     {
         EXPECT_EQ(rig.engine.getTransport().currentIndex.load(), 2);
         EXPECT_TRUE(isRun(later, 0, later.size(), 2, later.front().index));
     }},
};
} // namespace

TEST(Crossfade, EdgeCasesEndInOneCleanTrack)
{
    for (const auto& edge : edgeCases)
    {
        SCOPED_TRACE(edge.name);
        EngineRig rig(blockSize);
        for (int t = 0; t < 3; ++t)
            rig.addTrack(t, 2 * (juce::int64)rate);
        rig.engine.setCrossfadeSeconds(0.5f);
        edge.arrange(rig);
        rig.engine.togglePlay();

        // Into the middle of the first crossfade: both tracks sound.
        renderStereo(rig, (int)(1.75 * rate) / blockSize);
        // (An unreadable second track is moved over at once, as auto-advance does.)
        EXPECT_EQ(rig.engine.getTransport().currentIndex.load(), rig.trackFile(1).existsAsFile() ? 1 : 2);
        edge.act(rig);
        // Every fade the action starts (5 ms) or leaves running (the crossfade's rest) is over.
        renderStereo(rig, (int)(0.3 * rate) / blockSize);
        edge.check(rig, rig.renderBlocks(8));
    }
}

TEST(Crossfade, LoopModeRepeatsTheTrackInsteadOfCrossfading)
{
    EngineRig rig(blockSize);
    rig.addTrack(0, (juce::int64)rate);
    rig.addTrack(1, (juce::int64)rate);
    rig.engine.setCrossfadeSeconds(0.5f);
    rig.engine.getTransport().looping = true;
    rig.engine.togglePlay();

    const auto timeline = rig.renderBlocks((int)(3.0 * rate) / blockSize);
    EXPECT_TRUE(std::none_of(timeline.begin(), timeline.end(), [](const auto& h) { return h.track == 1; }));
    EXPECT_EQ(rig.engine.getTransport().currentIndex.load(), 0);
}

TEST(Crossfade, ZeroKeepsTheGapAndTheHardTrackChange)
{
    EngineRig rig(blockSize);
    rig.addTrack(0, (juce::int64)rate / 2);
    rig.addTrack(1, (juce::int64)rate / 2);
    rig.engine.getGapSeconds().store(0.0f);
    rig.engine.setCrossfadeSeconds(0.0f);
    rig.engine.togglePlay();

    const auto timeline = rig.renderBlocks(60);
    const auto firstOfSecond =
        (size_t)std::distance(timeline.begin(), std::find_if(timeline.begin(), timeline.end(),
                                                             [](const auto& h) { return h.track == 1; }));
    EXPECT_TRUE(isRun(timeline, 0, (size_t)rate / 2, 0, 0));
    EXPECT_TRUE(isRun(timeline, firstOfSecond, timeline.size() - firstOfSecond, 1, 0));
}
