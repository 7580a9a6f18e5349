// The engine under real-time rules: it only reads memory that the track loader prepared, never
// waits for it, and keeps time while data is missing.
#include "support/EngineRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace
{
using Heard = EngineRig::Heard;
constexpr juce::int64 oneSecond = 44100;
constexpr int lookAhead = EngineRig::resamplerLookAhead;

juce::MidiMessage controller(int number)
{
    return juce::MidiMessage::controllerEvent(1, number, 127);
}

bool allSilent(const std::vector<Heard>& heard)
{
    return std::all_of(heard.begin(), heard.end(), [](const Heard& h) { return h.isSilence(); });
}

// Every sample that is not silent is the given track's file sample firstIndex + its offset.
bool onTimeline(const std::vector<Heard>& heard, int track, juce::int64 firstIndex)
{
    for (size_t i = 0; i < heard.size(); ++i)
        if (!heard[i].isSilence() && !(heard[i] == Heard{track, firstIndex + (juce::int64)i}))
            return false;
    return true;
}
} // namespace

// Every place the engine jumps to by itself, or by a command of the message thread, is a landing pad
// that the loader decoded beforehand: the jump plays real audio in the very block it happens, with
// no time given to the loader in between.
TEST(RealtimeEngine, JumpsLandOnPadsDecodedBeforehand)
{
    EngineRig rig(512, EngineRig::fileRate, true);
    rig.useHardCuts();
    rig.addTrack(0, oneSecond).setCue(0.1f);
    auto& second = rig.addTrack(1, oneSecond);
    second.setCue(0.25f);
    rig.addTrack(2, oneSecond).setCue(0.5f);
    rig.engine.getGapSeconds().store(0.0f);
    rig.engine.getMidiMap().setMessageKey(NextTrack, "b0 10 7f");
    rig.render();
    rig.engine.togglePlay();
    rig.waitForStreaming();

    // Play starts at the current entry's cue.
    EXPECT_TRUE(isRun(rig.renderHeard(), 0, 512, 0, 4410));

    // MIDI NextTrack: the next entry's cue, in the same block.
    EXPECT_TRUE(isRun(rig.renderHeard(EngineRig::midi({controller(16)})), 0, 512, 1, 11025));

    // A-B loop: once the loader has seen the new points, the jump back to A plays A's audio.
    second.setLoopStart(0.5f);
    second.setLoopEnd(0.6f);
    rig.engine.getTransport().looping = true;
    rig.waitForStreaming();
    std::vector<Heard> afterJump;
    for (int block = 0; block < 200 && afterJump.empty(); ++block)
    {
        const auto before = rig.readPosition();
        rig.renderHeard();
        if (rig.readPosition() < before)
            afterJump = rig.renderHeard();
    }
    ASSERT_FALSE(afterJump.empty()) << "the loop never jumped";
    EXPECT_TRUE(isRun(afterJump, lookAhead, 512 - lookAhead, 1, 22050));

    // CUE from the message thread: applied at the next block, from the cue's pad.
    rig.engine.performAction(JumpToCue, &second);
    EXPECT_TRUE(isRun(rig.renderHeard(), lookAhead, 512 - lookAhead, 1, 11025));

    // End of track: the next entry starts at its cue right after the end (delay 0).
    rig.engine.getTransport().looping = false;
    std::vector<Heard> timeline;
    for (int block = 0; block < 200 && rig.engine.getTransport().currentIndex.load() == 1; ++block)
    {
        const auto heard = rig.renderHeard();
        timeline.insert(timeline.end(), heard.begin(), heard.end());
    }
    ASSERT_EQ(rig.engine.getTransport().currentIndex.load(), 2);
    // Track 1 plays on to its last sample, and track 2 follows from its cue on the very next one.
    ASSERT_FALSE(timeline.empty());
    const auto tail = (size_t)(oneSecond - timeline.front().index);
    ASSERT_LT(tail, timeline.size());
    EXPECT_TRUE(isRun(timeline, 0, tail, 1, timeline.front().index));
    const auto ofNext = timeline.size() - tail;
    EXPECT_TRUE(isRun(timeline, tail, ofNext, 2, 22050));
    EXPECT_TRUE(isRun(rig.renderHeard(), 0, 512, 2, 22050 + (juce::int64)ofNext));
    EXPECT_EQ(rig.engine.getStreamingStatistics().missingFrames, 0);
}

// A position nobody could foresee (a drag to the middle of a long track, a track picked far down the
// list) is not in memory yet: the engine plays silence for it without waiting and keeps counting,
// and once the loader has decoded it, the audio is exactly where playback would be by then.
TEST(RealtimeEngine, UnforeseenPositionsPlaySilenceThenPickUpOnTime)
{
    EngineRig rig(512, EngineRig::fileRate, true);
    rig.useHardCuts();
    auto& longTrack = rig.addTrack(0, 10 * oneSecond);
    rig.addTrack(1, oneSecond);
    rig.addTrack(2, oneSecond);
    auto& far = rig.addTrack(3, 2 * oneSecond);
    far.setCue(0.5f);
    rig.render();
    rig.engine.togglePlay();
    rig.waitForStreaming();
    rig.renderBlocks(2);

    // A drag to 8 s, far beyond the read-ahead and every pad.
    rig.engine.getPlaylist().setEntryPosition(&longTrack, 8.0f);
    const auto target = (juce::int64)(8.0f * (float)EngineRig::fileRate);
    EXPECT_EQ(rig.readPosition(), target) << "the position shows the drag at once";
    std::vector<Heard> timeline = rig.renderBlocks(3);
    rig.waitForStreaming();
    const auto caughtUp = rig.renderHeard();
    EXPECT_FALSE(allSilent(caughtUp));
    timeline.insert(timeline.end(), caughtUp.begin(), caughtUp.end());
    // The first samples after a move are the resampler's buffered ones from before it.
    EXPECT_TRUE(onTimeline({timeline.begin() + lookAhead, timeline.end()}, 0, target));

    // A track far down the list is opened only when it is selected.
    rig.engine.getPlaylist().select(3);
    timeline = rig.renderBlocks(3);
    rig.waitForStreaming();
    const auto opened = rig.renderHeard();
    EXPECT_FALSE(allSilent(opened));
    timeline.insert(timeline.end(), opened.begin(), opened.end());
    EXPECT_TRUE(onTimeline(timeline, 3, 22050));
    EXPECT_EQ(rig.engine.getTransport().currentIndex.load(), 3);
}

// While another thread adds entries and removes entries before the playing one (which moves its
// index), every block goes on with the same track, sample after sample.
TEST(RealtimeEngine, PlaylistEditsNeverInterruptThePlayingTrack)
{
    EngineRig rig(512, EngineRig::fileRate, true);
    rig.addTrack(1, oneSecond / 10);
    rig.addTrack(2, oneSecond / 10);
    rig.addTrack(0, 5 * oneSecond);
    for (int track = 3; track < 6; ++track)
        ASSERT_TRUE(rig.writeTrack(track, oneSecond / 10));
    rig.engine.getPlaylist().select(2);
    rig.render();
    rig.engine.togglePlay();
    rig.waitForStreaming();
    // The track plays before the edits begin: an edit that races the start itself may make the
    // loader let go of the stream it had opened for a track that was not playing yet.
    std::vector<Heard> timeline = rig.renderHeard();
    rig.waitForStreaming();

    std::atomic<bool> playing{true};
    std::atomic<int> edits{0};
    std::thread messageThread(
        [&]
        {
            for (int i = 0; playing.load(); ++i)
            {
                rig.engine.getPlaylist().addFile(rig.trackFile(3 + i % 3));
                // Remove the first entry while it lies before the playing one, else the last one.
                const auto current = rig.engine.getPlaylist().getCurrentIndex();
                rig.engine.getPlaylist().remove(current > 0 ? 0 : rig.engine.getPlaylist().size() - 1);
                rig.engine.getPlaylist().collectRetired();
                ++edits;
            }
        });

    for (int block = 0; block < 300; ++block)
    {
        const auto heard = rig.renderHeard();
        timeline.insert(timeline.end(), heard.begin(), heard.end());
        rig.waitForStreaming();
    }
    playing = false;
    messageThread.join();

    EXPECT_GT(edits.load(), 10);
    EXPECT_TRUE(isRun(timeline, 0, timeline.size(), 0, 0));
    EXPECT_EQ(rig.engine.getPlaylist().getCurrentIndex(), 0);
}

// A file that cannot be read plays as silence and never advances; the loader retries it, and once
// it can be read it starts at its cue, not where the waiting time would have taken it. (A file
// that disappears after the loader opened it keeps playing from the open file.)
TEST(RealtimeEngine, UnreadableFileIsRetriedAndStartsAtItsCue)
{
    EngineRig rig(512, EngineRig::fileRate, true);
    rig.engine.getPlaylist().addFile(rig.trackFile(0));
    rig.engine.getPlaylist().get(0)->setCue(0.05f);
    rig.addTrack(1, oneSecond);
    rig.engine.getGapSeconds().store(0.0f);
    rig.engine.togglePlay();
    rig.waitForStreaming();

    EXPECT_TRUE(allSilent(rig.renderBlocks(100)));
    EXPECT_EQ(rig.engine.getTransport().currentIndex.load(), 0);
    EXPECT_EQ(rig.readPosition(), -1);

    ASSERT_TRUE(rig.writeTrack(0, oneSecond));
    std::vector<Heard> heard;
    for (int attempt = 0; attempt < 100 && allSilent(heard); ++attempt)
    {
        juce::Thread::sleep(20);
        rig.waitForStreaming();
        heard = rig.renderHeard();
    }
    EXPECT_TRUE(isRun(heard, 0, 512, 0, 2205));
}
