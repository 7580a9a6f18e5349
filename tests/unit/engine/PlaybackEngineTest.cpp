#include "support/EngineRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <thread>

namespace
{
using Heard = EngineRig::Heard;
constexpr juce::int64 oneSecond = 44100;
constexpr int lookAhead = EngineRig::resamplerLookAhead;

bool allSilent(const std::vector<Heard>& timeline, size_t from = 0, size_t to = SIZE_MAX)
{
    to = std::min(to, timeline.size());
    return std::all_of(timeline.begin() + (long)std::min(from, to), timeline.begin() + (long)to,
                       [](const Heard& h) { return h.isSilence(); });
}

long firstOfTrack(const std::vector<Heard>& timeline, int track)
{
    const auto found =
        std::find_if(timeline.begin(), timeline.end(), [track](const Heard& h) { return h.track == track; });
    return found == timeline.end() ? -1 : (long)(found - timeline.begin());
}

juce::MidiMessage noteOn()
{
    return juce::MidiMessage::noteOn(1, 60, (juce::uint8)100);
}

juce::MidiMessage controller(int number)
{
    return juce::MidiMessage::controllerEvent(1, number, 127);
}
} // namespace

//==================================================================================================
TEST(PlaybackStart, EmptyPlaylistStaysSilentAndStoppedEvenAfterPlay)
{
    EngineRig rig(512);
    EXPECT_FALSE(rig.engine.togglePlay());

    EXPECT_TRUE(allSilent(rig.renderHeard())) << "the input must not reach the output";
    EXPECT_TRUE(rig.engine.getTransport().stopped.load());
    EXPECT_EQ(rig.engine.getTransport().currentIndex.load(), -1);
}

TEST(PlaybackStart, FirstTrackBecomesCurrentButStaysStopped)
{
    EngineRig rig(512);
    rig.addTrack(0, oneSecond);
    rig.addTrack(1, oneSecond);
    EXPECT_EQ(rig.engine.getTransport().currentIndex.load(), -1);

    EXPECT_TRUE(allSilent(rig.renderBlocks(3)));
    EXPECT_EQ(rig.engine.getTransport().currentIndex.load(), 0);
    EXPECT_TRUE(rig.engine.getTransport().stopped.load());
    EXPECT_EQ(rig.readPosition(), -1) << "a stopped engine opens nothing";
}

TEST(PlaybackStart, PlayStartsAtTheCue)
{
    EngineRig rig(512);
    auto& entry = rig.addTrack(0, oneSecond);
    entry.setCue(0.5f);
    rig.render();
    rig.engine.togglePlay();

    const auto timeline = rig.renderBlocks(3);
    EXPECT_TRUE(isRun(timeline, 0, timeline.size(), 0, 22050));
    EXPECT_NEAR(entry.getPosition(), (22050.0 + 3 * 512) / EngineRig::fileRate,
                (lookAhead + 1) / EngineRig::fileRate);
}

//==================================================================================================
TEST(ABLoop, BlockPassingPointBIsHeardWholeThenReadingContinuesAtPointA)
{
    EngineRig rig(512);
    rig.useHardCuts();
    auto& entry = rig.addTrack(0, 6 * oneSecond);
    entry.setCue(1.0f);
    entry.setLoopStart(2.0f);
    entry.setLoopEnd(5.0f);
    rig.engine.getTransport().looping = true;
    rig.engine.togglePlay();

    std::vector<Heard> beforeJump, jumpBlock;
    juce::int64 positionBeforeJump = -1;
    for (int block = 0; block < 1000 && jumpBlock.empty(); ++block)
    {
        const auto heard = rig.renderHeard();
        if (rig.readPosition() < positionBeforeJump)
            jumpBlock = heard;
        else
        {
            beforeJump.insert(beforeJump.end(), heard.begin(), heard.end());
            positionBeforeJump = rig.readPosition();
        }
    }
    ASSERT_FALSE(jumpBlock.empty()) << "the loop never jumped";

    EXPECT_TRUE(isRun(beforeJump, 0, beforeJump.size(), 0, oneSecond)) << "no jump before point B";
    EXPECT_LE(positionBeforeJump, 220500);
    const auto jumpBlockStart = oneSecond + (juce::int64)beforeJump.size();
    EXPECT_TRUE(isRun(jumpBlock, 0, 512, 0, jumpBlockStart)) << "the block that passes B is heard whole";
    EXPECT_EQ(rig.readPosition(), 88200);

    // The next block carries on from point A, once the resampler has put out what it had read ahead.
    const auto next = rig.renderHeard();
    const auto atA =
        (size_t)std::distance(next.begin(), std::find(next.begin(), next.end(), Heard{0, 88200}));
    ASSERT_LE(atA, (size_t)lookAhead);
    EXPECT_TRUE(isRun(next, 0, atA, 0, jumpBlockStart + 512));
    EXPECT_TRUE(isRun(next, atA, next.size() - atA, 0, 88200));
}

struct DegenerateLoop
{
    float loopStart;
    float loopEnd;
};

void PrintTo(const DegenerateLoop& loop, std::ostream* os)
{
    *os << "A " << loop.loopStart << " s, B " << loop.loopEnd << " s";
}

class DegenerateLoopTest : public ::testing::TestWithParam<DegenerateLoop>
{
};

// A loop whose B lies at or before its A has no length: LOOP plays on from A through the track as
// if there were no loop points (it used to repeat one block from A, a buzz).
TEST_P(DegenerateLoopTest, ALoopWithNoLengthIsNoLoop)
{
    const auto loop = GetParam();
    EngineRig rig(512);
    rig.useHardCuts();
    auto& entry = rig.addTrack(0, 4 * oneSecond);
    entry.setCue(loop.loopStart);
    entry.setLoopStart(loop.loopStart);
    entry.setLoopEnd(loop.loopEnd);
    rig.engine.getTransport().looping = true;
    rig.engine.togglePlay();

    const auto pointA = (juce::int64)(loop.loopStart * (float)EngineRig::fileRate);
    const auto timeline = rig.renderBlocks(40);
    EXPECT_TRUE(isRun(timeline, 0, timeline.size(), 0, pointA));
}

INSTANTIATE_TEST_SUITE_P(BAtOrBeforeA, DegenerateLoopTest,
                         ::testing::Values(DegenerateLoop{3.0f, 2.0f}, DegenerateLoop{2.0f, 2.0f}));

//==================================================================================================
TEST(TrackEnd, LoopModeWithoutPointBRestartsFromTheFirstSampleNotTheCue)
{
    EngineRig rig(512);
    rig.useHardCuts();
    auto& entry = rig.addTrack(0, oneSecond);
    rig.addTrack(1, oneSecond);
    entry.setCue(0.5f);
    entry.setLoopStart(0.25f); // ignored while point B is 0
    rig.engine.getGapSeconds().store(0.0f);
    rig.engine.getTransport().looping = true;
    rig.engine.togglePlay();

    const auto timeline = rig.renderBlocks((int)(2 * oneSecond / 512));
    EXPECT_TRUE(isRun(timeline, 0, 22050, 0, 22050));

    const auto restart =
        (size_t)std::distance(timeline.begin(), std::find_if(timeline.begin() + 22050, timeline.end(),
                                                             [](const Heard& h) { return !h.isSilence(); }));
    ASSERT_LT(restart, timeline.size());
    EXPECT_LT(restart - 22050, (size_t)(512 + lookAhead));
    EXPECT_TRUE(isRun(timeline, restart, std::min((size_t)oneSecond, timeline.size() - restart), 0, 0));
    EXPECT_EQ(rig.engine.getTransport().currentIndex.load(), 0);
    EXPECT_FALSE(rig.engine.getTransport().stopped.load());
}

struct TrackEndCase
{
    float delay;
    int blockSize;
};

void PrintTo(const TrackEndCase& c, std::ostream* os)
{
    *os << "delay " << c.delay << " s, blocks of " << c.blockSize;
}

class TrackEndTest : public ::testing::TestWithParam<TrackEndCase>
{
};

// Track 0 (1 s, cue 0) is followed by track 1 (1 s, cue 0.25 s = file sample 11025), exactly the
// delay after track 0's last sample, whatever the block size.
TEST_P(TrackEndTest, NextTrackStartsAtItsCueExactlyTheDelayAfterTheLastSample)
{
    const auto param = GetParam();
    EngineRig rig(param.blockSize);
    rig.addTrack(0, oneSecond);
    rig.addTrack(1, oneSecond).setCue(0.25f);
    rig.engine.getGapSeconds().store(param.delay);
    rig.engine.togglePlay();

    const auto timeline = rig.renderBlocks((int)(3 * oneSecond / param.blockSize) + 1);
    const auto start = firstOfTrack(timeline, 1);
    ASSERT_GE(start, 0) << "the next track never started";

    const auto gap = (long)std::lround(param.delay * (float)oneSecond);
    EXPECT_EQ(start, oneSecond + gap);
    EXPECT_TRUE(isRun(timeline, 0, oneSecond, 0, 0));
    EXPECT_TRUE(allSilent(timeline, oneSecond, (size_t)start));
    EXPECT_TRUE(
        isRun(timeline, (size_t)start, std::min((size_t)11025, timeline.size() - (size_t)start), 1, 11025));
}

INSTANTIATE_TEST_SUITE_P(Delays, TrackEndTest,
                         ::testing::Values(TrackEndCase{0.5f, 512},    // half a second of silence
                                           TrackEndCase{0.0f, 441},    // ends on a block boundary
                                           TrackEndCase{0.0f, 512},    // ends inside a block
                                           TrackEndCase{0.0f, 16},     // tiny blocks
                                           TrackEndCase{0.0f, 8192},   // blocks longer than the gap
                                           TrackEndCase{0.25f, 8192},  // the gap inside one block
                                           TrackEndCase{1.5f, 4096})); // beyond the parameter's range

// Short tracks one after another inside single blocks: each starts on the sample after the last
// one's end.
TEST(TrackEnd, ShortTracksFollowEachOtherInsideOneBlock)
{
    EngineRig rig(4096);
    for (int t = 0; t < 4; ++t)
        rig.addTrack(t, 1000 + 7 * t);
    rig.engine.getGapSeconds().store(0.0f);
    rig.engine.togglePlay();

    const auto timeline = rig.renderBlocks(2);
    size_t at = 0;
    for (int t = 0; t < 4; ++t)
    {
        EXPECT_TRUE(isRun(timeline, at, (size_t)(1000 + 7 * t), t, 0)) << "track " << t;
        at += (size_t)(1000 + 7 * t);
    }
    // After the last track comes the last track again, from its cue.
    EXPECT_TRUE(isRun(timeline, at, 1021, 3, 0));
}

//==================================================================================================
enum class Outcome
{
    PlaysFromCue,
    Continues,
    Pauses
};

// Two or three one-second tracks with cues at 0.1 s steps (track t starts at file sample 4410 t).
struct TrackChangeRig
{
    explicit TrackChangeRig(int numTracks)
    {
        // These cases check which file sample lands where; the ramps are tested on their own.
        rig.useHardCuts();
        for (int t = 0; t < numTracks; ++t)
            rig.addTrack(t, oneSecond).setCue(0.1f * (float)t);
        rig.engine.getMidiMap().setMessageKey(NextTrack, "b0 10 7f");
        rig.engine.getMidiMap().setMessageKey(PreviousTrack, "b0 11 7f");
    }

    void playFor(int track, int numBlocks)
    {
        rig.engine.getPlaylist().select(track);
        rig.engine.togglePlay();
        lastHeard = rig.renderBlocks(numBlocks).back();
    }

    void expect(Outcome outcome, int expectedTrack, const std::vector<Heard>& block)
    {
        EXPECT_EQ(rig.engine.getTransport().currentIndex.load(), expectedTrack);
        EXPECT_EQ(rig.engine.getTransport().stopped.load(), outcome == Outcome::Pauses);
        switch (outcome)
        {
            case Outcome::PlaysFromCue:
                EXPECT_TRUE(isRun(block, 0, block.size(), expectedTrack, 4410 * expectedTrack));
                break;
            case Outcome::Continues:
                EXPECT_TRUE(isRun(block, 0, block.size(), lastHeard.track, lastHeard.index + 1));
                break;
            case Outcome::Pauses:
                EXPECT_TRUE(allSilent(block));
                // The paused track keeps its position.
                rig.engine.togglePlay();
                EXPECT_TRUE(isRun(rig.renderHeard(), 0, 512, lastHeard.track, lastHeard.index + 1));
                break;
        }
    }

    EngineRig rig{512};
    Heard lastHeard;
};

struct MidiTrackActionCase
{
    const char* name;
    int startTrack;
    int action;
    int expectedTrack;
    Outcome outcome;
};

void PrintTo(const MidiTrackActionCase& c, std::ostream* os)
{
    *os << c.name;
}

class MidiTrackActionTest : public ::testing::TestWithParam<MidiTrackActionCase>
{
};

TEST_P(MidiTrackActionTest, TakesEffectInTheSameBlock)
{
    const auto param = GetParam();
    TrackChangeRig tracks(2);
    tracks.playFor(param.startTrack, 4);
    const auto block =
        tracks.rig.renderHeard(EngineRig::midi({controller(param.action == NextTrack ? 16 : 17)}));
    tracks.expect(param.outcome, param.expectedTrack, block);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, MidiTrackActionTest,
    ::testing::Values(MidiTrackActionCase{"NextOnLastRestartsItFromItsCue", 1, NextTrack, 1,
                                          Outcome::PlaysFromCue},
                      MidiTrackActionCase{"PreviousOnFirstPauses", 0, PreviousTrack, 0, Outcome::Pauses},
                      MidiTrackActionCase{"NextMovesOn", 0, NextTrack, 1, Outcome::PlaysFromCue},
                      MidiTrackActionCase{"PreviousMovesBack", 1, PreviousTrack, 0, Outcome::PlaysFromCue}),
    [](const auto& info) { return std::string(info.param.name); });

struct SelectTrackCase
{
    const char* name;
    int index;
    int expectedTrack;
    Outcome outcome;
};

void PrintTo(const SelectTrackCase& c, std::ostream* os)
{
    *os << c.name;
}

class SelectTrackTest : public ::testing::TestWithParam<SelectTrackCase>
{
};

// Three tracks; the middle one is playing when the message thread selects.
TEST_P(SelectTrackTest, ClampsOrPauses)
{
    const auto param = GetParam();
    TrackChangeRig tracks(3);
    tracks.playFor(1, 4);
    tracks.rig.engine.getPlaylist().select(param.index);
    tracks.expect(param.outcome, param.expectedTrack, tracks.rig.renderHeard());
}

INSTANTIATE_TEST_SUITE_P(
    Indices, SelectTrackTest,
    ::testing::Values(SelectTrackCase{"CountSelectsTheLast", 3, 2, Outcome::PlaysFromCue},
                      SelectTrackCase{"CountPlusOnePauses", 4, 1, Outcome::Pauses},
                      SelectTrackCase{"MinusOnePauses", -1, 1, Outcome::Pauses},
                      SelectTrackCase{"CurrentChangesNothing", 1, 1, Outcome::Continues}),
    [](const auto& info) { return std::string(info.param.name); });

//==================================================================================================
TEST(MidiTransport, TogglePlayInTheSameBlockPlaysThatBlock)
{
    EngineRig rig(512);
    rig.useHardCuts();
    rig.addTrack(0, oneSecond).setCue(0.1f);
    rig.engine.getMidiMap().setMessageKey(TogglePlay, "90 3c 64");
    // Presses one block apart: the guard against a double press (tested on its own) is off.
    rig.engine.getShowSettings().goWindowMs = 0.0f;

    // A message that matches nothing only lights the MIDI indicator.
    EXPECT_TRUE(allSilent(rig.renderHeard(EngineRig::midi({controller(20)}))));
    EXPECT_TRUE(rig.engine.getTransport().stopped.load());
    EXPECT_TRUE(rig.engine.getTransport().midiActivity.load());
    rig.engine.getTransport().midiActivity = false;

    // Its position in the block does not matter: the whole block plays.
    juce::MidiBuffer late;
    late.addEvent(noteOn(), 511);
    EXPECT_TRUE(isRun(rig.renderHeard(late), 0, 512, 0, 4410));
    EXPECT_FALSE(rig.engine.getTransport().stopped.load());
    EXPECT_TRUE(rig.engine.getTransport().midiActivity.load());

    EXPECT_TRUE(allSilent(rig.renderHeard(late)));
    EXPECT_TRUE(rig.engine.getTransport().stopped.load());
}

//==================================================================================================
TEST(OutputGain, ScalesEachBlockOfWhatTheBareJuceChainDelivers)
{
    constexpr int blockSize = 480;
    constexpr double hostRate = 48000.0;
    EngineRig rig(blockSize, hostRate);
    // The JUCE chain's algorithm is the Standard quality's.
    rig.engine.setResamplingQuality(ResamplingQuality::standard);
    rig.addTrack(0, oneSecond).setCue(0.2f);
    rig.engine.togglePlay();

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    juce::AudioFormatReaderSource fileSource(formats.createReaderFor(rig.trackFile(0)), true);
    juce::ResamplingAudioSource chain(&fileSource, false, 2);
    chain.setResamplingRatio(EngineRig::fileRate / hostRate);
    chain.prepareToPlay(blockSize, hostRate);
    fileSource.setNextReadPosition((juce::int64)(0.2f * (float)EngineRig::fileRate));
    juce::AudioBuffer<float> expected(2, blockSize);

    // A new gain applies from the next block; 1.0 must leave the samples exactly as they were.
    const float gains[] = {1.0f, 1.0f, 0.5f, 0.0f, 0.0f, 1.0f, 0.25f};
    for (const auto gain : gains)
    {
        rig.engine.getTransport().outputGain = gain;
        const auto& output = rig.render();
        expected.clear();
        chain.getNextAudioBlock(juce::AudioSourceChannelInfo(expected));

        int mismatches = 0;
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                if (output.getSample(channel, i) != expected.getSample(channel, i) * gain)
                    ++mismatches;
        EXPECT_EQ(mismatches, 0) << "at gain " << gain;
        EXPECT_GT(expected.getMagnitude(0, blockSize), 0.0f);
    }
}

//==================================================================================================
TEST(UnreadableTrack, IsRetriedEveryBlockNeverAdvancesAndPlaysOnceReadable)
{
    const std::pair<const char*, std::function<bool(const juce::File&)>> breakages[] = {
        {"deleted", [](const juce::File& file) { return file.deleteFile(); }},
        {"not audio", [](const juce::File& file) { return file.replaceWithText("not audio"); }},
    };
    for (const auto& [name, breakFile] : breakages)
    {
        SCOPED_TRACE(name);
        EngineRig rig(512);
        rig.addTrack(0, oneSecond / 10).setCue(0.05f);
        rig.addTrack(1, oneSecond / 10);
        rig.engine.getGapSeconds().store(0.0f);
        ASSERT_TRUE(breakFile(rig.trackFile(0)));
        rig.engine.togglePlay();

        // Five times the track's length plus delay.
        EXPECT_TRUE(allSilent(rig.renderBlocks(40)));
        EXPECT_EQ(rig.engine.getTransport().currentIndex.load(), 0);
        EXPECT_FALSE(rig.engine.getTransport().stopped.load());
        EXPECT_EQ(rig.readPosition(), -1);

        ASSERT_TRUE(rig.writeTrack(0, oneSecond / 10));
        EXPECT_TRUE(isRun(rig.renderHeard(), 0, 512, 0, 2205));
    }
}

//==================================================================================================
// JUCE 7's VST3 wrapper never passes silence flags to the host, so a host can tell a silent block
// only by its samples: they must be true zeros on every channel, with neither the input, nor
// resampler dust, nor a -0.0 from the gain left in them.
TEST(SilentBlock, IsPositiveZeroOnEveryChannel)
{
    struct Case
    {
        const char* name;
        bool realtime;
        std::function<void(EngineRig&)> arrange;
    };
    const Case cases[] = {
        {"empty playlist with play pressed", false, [](EngineRig& rig) { rig.engine.togglePlay(); }},
        {"track ready but stopped", false, [](EngineRig& rig) { rig.addTrack(0, oneSecond); }},
        {"stopped after playing", false,
         [](EngineRig& rig)
         {
             rig.addTrack(0, oneSecond);
             rig.engine.togglePlay();
             EXPECT_FALSE(allSilent(rig.renderBlocks(2)));
             rig.engine.togglePlay();
             // The pause's ramp (5 ms) fades out in the first block after it.
             rig.render();
         }},
        {"waiting for a track the loader cannot open", true,
         [](EngineRig& rig)
         {
             // Never written: the loader must not get the chance to open it before it goes.
             rig.engine.getPlaylist().addFile(rig.trackFile(0));
             ASSERT_EQ(rig.engine.getPlaylist().size(), 1);
             rig.engine.togglePlay();
         }},
        {"in the delay after a track's end", false,
         [](EngineRig& rig)
         {
             rig.addTrack(0, 512);
             rig.addTrack(1, oneSecond);
             rig.engine.getGapSeconds().store(1.0f);
             rig.engine.togglePlay();
             EXPECT_FALSE(allSilent(rig.renderBlocks(2)));
         }},
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        EngineRig rig(512, 48000.0, testCase.realtime);
        rig.engine.getTransport().outputGain = 0.5f;
        testCase.arrange(rig);

        for (int block = 0; block < 4; ++block)
        {
            if (testCase.realtime)
                rig.waitForStreaming();
            const auto& output = rig.render();
            int notZero = 0;
            for (int channel = 0; channel < output.getNumChannels(); ++channel)
                for (int i = 0; i < output.getNumSamples(); ++i)
                    if (const auto sample = output.getSample(channel, i);
                        sample != 0.0f || std::signbit(sample))
                        ++notZero;
            EXPECT_EQ(notZero, 0) << "block " << block;
        }
    }
}

//==================================================================================================
// CLEAR keeps the current index; a shorter playlist loaded after it must not leave PLAY lit in
// silence with nothing current.
TEST(PlaybackStart, AnIndexLeftPastTheListMakesTheFirstTrackCurrentAndPlayable)
{
    EngineRig rig(512);
    for (int track = 0; track < 15; ++track)
        rig.addTrack(track, oneSecond / 10);
    rig.engine.getPlaylist().select(14);
    rig.engine.getPlaylist().clear();
    for (int track = 20; track < 24; ++track)
        rig.addTrack(track, oneSecond);

    EXPECT_EQ(rig.engine.getPlaylist().getCurrentIndex(), -1) << "an index past the list is no current track";
    EXPECT_EQ(rig.currentEntry(), nullptr);

    rig.engine.togglePlay();
    const auto timeline = rig.renderBlocks(4);
    EXPECT_EQ(rig.engine.getPlaylist().getCurrentIndex(), 0);
    EXPECT_TRUE(isRun(timeline, 0, timeline.size(), 20, 0));
}

TEST(PlaybackStart, NextAndPreviousFromAnIndexPastTheListStartAtTheFirstTrack)
{
    for (const auto action : {NextTrack, PreviousTrack})
    {
        EngineRig rig(512);
        for (int track = 0; track < 6; ++track)
            rig.addTrack(track, oneSecond / 10);
        rig.engine.getPlaylist().select(5);
        rig.engine.getPlaylist().clear();
        rig.addTrack(7, oneSecond / 10);
        rig.addTrack(8, oneSecond / 10);

        rig.engine.performAction(action);
        if (action == NextTrack)
            EXPECT_EQ(rig.engine.getPlaylist().getCurrentIndex(), 0) << "next from no track is the first";
        else
            EXPECT_TRUE(rig.engine.getTransport().stopped.load())
                << "previous from no track is before the first";
    }
}

//==================================================================================================
// Auto-advance moves over tracks that cannot be read: after the gap of the track that ended, the
// next readable track plays at its cue. Past the last track there is none, and playback stops.
TEST(UnreadableTrack, AutoAdvanceSkipsToTheNextReadableTrackAfterTheGap)
{
    struct Case
    {
        const char* what;
        bool realtime;
    };
    for (const auto& c : {Case{"exact run", false}, Case{"real-time run", true}})
    {
        SCOPED_TRACE(c.what);
        EngineRig rig(512, EngineRig::fileRate, c.realtime);
        rig.addTrack(0, oneSecond / 2);
        rig.engine.getPlaylist().addFile(rig.trackFile(1)); // never written: missing
        ASSERT_TRUE(rig.trackFile(2).replaceWithText("not audio"));
        rig.engine.getPlaylist().addFile(rig.trackFile(2));
        rig.addTrack(3, oneSecond).setCue(0.25f);
        ASSERT_EQ(rig.engine.getPlaylist().size(), 4);
        rig.engine.getGapSeconds().store(0.25f);
        rig.engine.togglePlay();

        std::vector<Heard> timeline;
        for (int block = 0; block < (int)(2 * oneSecond / 512); ++block)
        {
            if (c.realtime)
                rig.waitForStreaming();
            const auto heard = rig.renderHeard();
            timeline.insert(timeline.end(), heard.begin(), heard.end());
        }

        const auto start = firstOfTrack(timeline, 3);
        ASSERT_GE(start, 0) << "the readable track after the unreadable ones never started";
        EXPECT_EQ(rig.engine.getPlaylist().getCurrentIndex(), 3);
        EXPECT_FALSE(rig.engine.getTransport().stopped.load());
        // Track 0's end plus the gap, within a block or two for the skips.
        const auto threshold = (long)(oneSecond * 3 / 4);
        EXPECT_GE(start + lookAhead, threshold);
        EXPECT_LT(start + lookAhead, threshold + 3 * 512);
        EXPECT_TRUE(isRun(timeline, 0, (size_t)oneSecond / 2, 0, 0));
        EXPECT_TRUE(allSilent(timeline, (size_t)oneSecond / 2, (size_t)start));
        EXPECT_TRUE(isRun(timeline, (size_t)start, 4096, 3, 11025));
    }
}

TEST(UnreadableTrack, AutoAdvanceOntoAnUnreadableLastTrackStops)
{
    for (const auto realtime : {false, true})
    {
        SCOPED_TRACE(realtime ? "real-time run" : "exact run");
        EngineRig rig(512, EngineRig::fileRate, realtime);
        rig.addTrack(0, oneSecond / 4);
        rig.engine.getPlaylist().addFile(rig.trackFile(1));
        rig.engine.getGapSeconds().store(0.0f);
        rig.engine.togglePlay();

        for (int block = 0; block < 60 && !rig.engine.getTransport().stopped.load(); ++block)
        {
            if (realtime)
                rig.waitForStreaming();
            rig.render();
        }
        EXPECT_TRUE(rig.engine.getTransport().stopped.load()) << "nothing readable follows";
        EXPECT_EQ(rig.engine.getPlaylist().getCurrentIndex(), 1);
    }
}

// The user's own choice of an unreadable track is waited for (the loader retries it), also while
// playing and also when auto-advance had chosen the track before it.
TEST(UnreadableTrack, ASelectionByTheUserWaitsForTheFileInsteadOfSkipping)
{
    EngineRig rig(512, EngineRig::fileRate, true);
    // Silence from the first block after the user's choice: no ramp out of the track that played.
    rig.useHardCuts();
    rig.addTrack(0, oneSecond / 10);
    rig.engine.getPlaylist().addFile(rig.trackFile(1));
    rig.addTrack(2, oneSecond);
    rig.engine.getGapSeconds().store(0.0f);
    rig.engine.togglePlay();
    for (int block = 0; block < 40; ++block)
    {
        rig.waitForStreaming();
        rig.render();
    }
    ASSERT_EQ(rig.engine.getPlaylist().getCurrentIndex(), 2) << "auto-advance skipped the missing track";

    rig.engine.getPlaylist().select(1);
    for (int block = 0; block < 40; ++block)
    {
        rig.waitForStreaming();
        EXPECT_TRUE(allSilent(rig.renderHeard()));
    }
    EXPECT_EQ(rig.engine.getPlaylist().getCurrentIndex(), 1);
    EXPECT_FALSE(rig.engine.getTransport().stopped.load());

    ASSERT_TRUE(rig.writeTrack(1, oneSecond));
    std::vector<Heard> heard;
    for (int attempt = 0; attempt < 100 && allSilent(heard); ++attempt)
    {
        juce::Thread::sleep(20);
        rig.waitForStreaming();
        heard = rig.renderHeard();
    }
    EXPECT_TRUE(isRun(heard, 0, 512, 1, 0));
}
