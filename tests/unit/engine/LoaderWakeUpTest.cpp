#include "support/EngineRig.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

// The loader on the road a host takes: blocks arrive at the pace of real audio, from a host that
// never stops calling, and the loader is woken only by what needs it. Counted in loader passes
// (each is a wake-up or one more round of work); a loader that polled would make hundreds a second.
namespace
{
constexpr int blockSize = 512;

// Renders blocks in real time for the given wall-clock time; returns what was heard.
std::vector<EngineRig::Heard> playFor(EngineRig& rig, std::chrono::milliseconds duration)
{
    const auto blockDuration = std::chrono::microseconds((long long)(1e6 * blockSize / EngineRig::fileRate));
    std::vector<EngineRig::Heard> heard;
    auto next = std::chrono::steady_clock::now();
    const auto end = next + duration;
    while (next < end)
    {
        const auto block = rig.renderHeard();
        heard.insert(heard.end(), block.begin(), block.end());
        next += blockDuration;
        std::this_thread::sleep_until(next);
    }
    return heard;
}

juce::int64 loaderPasses(EngineRig& rig)
{
    return rig.engine.getStreamingStatistics().passes;
}
} // namespace

TEST(LoaderWakeUps, APausedPlayerWhoseHostKeepsCallingLeavesItsLoaderAsleep)
{
    EngineRig rig(blockSize, EngineRig::fileRate, true);
    rig.addTrack(1, 10 * 44100);
    rig.addTrack(2, 10 * 44100);
    playFor(rig, std::chrono::milliseconds(100));
    rig.waitForStreaming();
    ASSERT_TRUE(rig.engine.getTransport().stopped.load());

    const auto before = loaderPasses(rig);
    playFor(rig, std::chrono::milliseconds(1000));
    // What it retired at the start may still be freed, on its short timer; then nothing.
    EXPECT_LE(loaderPasses(rig) - before, 3);
}

TEST(LoaderWakeUps, APlayingTrackIsKeptFedByWakeUpsAloneAndHeardWithoutAGap)
{
    EngineRig rig(blockSize, EngineRig::fileRate, true);
    rig.addTrack(1, 20 * 44100);
    rig.engine.getGapSeconds().store(0.0f);
    playFor(rig, std::chrono::milliseconds(50));
    rig.waitForStreaming();

    rig.engine.togglePlay();
    rig.renderHeard();
    rig.waitForStreaming();
    const auto before = loaderPasses(rig);
    const auto heard = playFor(rig, std::chrono::milliseconds(6000));

    // Six seconds is twice the read-ahead: without a wake-up as it is used up the track would fall
    // silent after three.
    ASSERT_GT(heard.size(), (size_t)(5 * 44100));
    EXPECT_TRUE(isRun(heard, 0, heard.size(), 1, heard.front().index));
    EXPECT_EQ(rig.engine.getStreamingStatistics().missingFrames, 0);
    // About one wake-up per three quarters of a second, a few passes each.
    EXPECT_LE(loaderPasses(rig) - before, 60);
}
