/*
 * Drives LoaderPolicy by hand. The fixture opens TrackStreams on generated WAV files and registers
 * them in a StreamRegistry with their roles. The policy then fills a DecodePlan, and the tests
 * decode its most urgent job one at a time until nothing is left, noting which blocks became
 * resident and in what order. Further cases cover which blocks the plan keeps, how a LoaderBudget
 * changes the spans, which resampled runs arrangeRuns adds and retires, and when LoaderWakeRule
 * calls for the loader.
 */
#include "streaming/LoaderPolicy.h"
#include "media/ReelboxFormats.h"
#include "streaming/LoaderWakeRule.h"
#include "support/PlaylistTestSupport.h"

#include <functional>
#include <set>

using namespace playlist_test;

// The loader's decisions, taken without its thread: streams opened on real files, placed in a
// registry with their roles, and the plan carried out here, block by block.
namespace
{
constexpr double rate = 44100.0;

// Turns seconds into a frame at fileRate and shifts it right by blockShift, so a block holds
// 2^blockShift frames; for example, 5 s at 44100 Hz is frame 220500, and its block is that frame
// divided by the block length, rounded down.
int blockAt(double seconds, double fileRate = rate)
{
    return (int)((juce::int64)(seconds * fileRate) >> TrackStream::blockShift);
}

std::set<int> blocksBetween(double fromSeconds, double toSeconds)
{
    std::set<int> blocks;
    // The upper end is the last frame before toSeconds, one frame of 1/44100 s back, so a range
    // ending exactly on a block boundary does not pull in the next block; because blockAt is
    // called with its default rate here, this only fits streams opened at 44100 Hz.
    for (int block = blockAt(fromSeconds); block <= blockAt(toSeconds - 1.0 / rate); ++block)
        blocks.insert(block);
    return blocks;
}

class LoaderPolicyTest : public SandboxTest
{
protected:
    LoaderPolicyTest() { ReelboxFormats::registerAll(formats); }

    // Gets a file of the given rate and length named after entryId, opens a stream on it for a
    // 44100 Hz host with 512-frame blocks, and registers it; the returned reference stays valid
    // until closeAll.
    TrackStream& open(juce::uint64 entryId, double fileRate = rate, double seconds = 20.0,
                      ResamplingQuality quality = ResamplingQuality::standard)
    {
        const auto file = audioFile("track" + juce::String(entryId) + ".wav", fileRate, seconds);
        streams.push_back(
            TrackStream::open(formats, file.getFullPathName(), entryId, (float)rate, 512, quality));
        auto* stream = streams.back().get();
        // The registry gets only a raw pointer, while ownership stays in streams.
        registry.insert(stream, registry.freeSlot());
        return *stream;
    }

    // Each stream is taken out of the registry before streams destroys it, so the registry is not
    // left pointing at freed streams; cases call this first to start from empty streams.
    void closeAll()
    {
        for (auto& stream : streams)
            registry.remove(stream.get());
        streams.clear();
    }

    // Pads are given in seconds, one per entry of the list.
    static WantedTrack wantedWithPads(juce::uint64 entryId, std::initializer_list<float> pads)
    {
        WantedTrack track;
        track.entryId = entryId;
        for (auto pad : pads)
            track.addPad(pad);
        return track;
    }

    void plan(const std::vector<WantedTrack>& wanted)
    {
        policy.plan(registry, wanted, (float)rate, ResamplingQuality::standard, decodePlan);
    }

    // Decodes what the plan asks for, in its order; returns the blocks in the order they came.
    std::vector<std::pair<const TrackStream*, int>> decodeAll(const std::vector<WantedTrack>& wanted)
    {
        std::vector<std::pair<const TrackStream*, int>> order;
        for (;;)
        {
            // The plan is rebuilt before every decode, so the recorded order follows the plan as
            // it stands at each step.
            plan(wanted);
            // This snapshot per stream is what the new resident blocks are found against after the
            // decode.
            std::vector<std::set<int>> before;
            for (auto& stream : streams)
                before.emplace_back(stream->getResidentBlocks().begin(), stream->getResidentBlocks().end());
            // The loop ends when decodeMostUrgent reports that it found nothing to decode.
            if (!decodePlan.decodeMostUrgent(pool))
                return order;
            // Every block that became resident in any stream is recorded, with streams taken in
            // the order they were opened.
            for (size_t i = 0; i < streams.size(); ++i)
                for (auto block : streams[i]->getResidentBlocks())
                    if (before[i].count(block) == 0)
                        order.emplace_back(streams[i].get(), block);
        }
    }

    static std::set<int> resident(const TrackStream& stream)
    {
        return {stream.getResidentBlocks().begin(), stream.getResidentBlocks().end()};
    }

    juce::AudioFormatManager formats;
    ReaderEpoch audioEpoch;
    // audioEpoch is declared before pool, so it is constructed first and exists when pool receives
    // it.
    BlockPool pool{audioEpoch};
    StreamRegistry registry;
    std::vector<std::unique_ptr<TrackStream>> streams;
    LoaderPolicy policy;
    DecodePlan decodePlan;
};
} // namespace

TEST_F(LoaderPolicyTest, EachRoleAndPadGetsWhatItNeedsAndNothingElse)
{
    struct Case
    {
        const char* what;
        double playingAt;        // < 0: no stream plays
        double outgoingAt;       // < 0: no stream fades out
        std::vector<float> pads; // on a third stream that is only wanted
        std::set<int> playingBlocks;
        std::set<int> outgoingBlocks;
        std::set<int> wantedBlocks;
    };
    auto merged = [](std::set<int> a, const std::set<int>& b)
    {
        a.insert(b.begin(), b.end());
        return a;
    };
    // Under the default budget, a playing or outgoing stream reads 3 s ahead, each pad gets 1 s,
    // and a stream that no role names and nothing wants gets no blocks; playing at 18.5 s of the
    // 20 s file stops at 20 s instead of 21.5 s.
    const Case cases[] = {
        {"nothing named, nothing wanted", -1.0, -1.0, {}, {}, {}, {}},
        {"playing reads three seconds ahead", 5.0, -1.0, {}, blocksBetween(5.0, 8.0), {}, {}},
        {"a wanted track gets a second from each pad",
         -1.0,
         -1.0,
         {0.0f, 10.0f},
         {},
         {},
         merged(blocksBetween(0.0, 1.0), blocksBetween(10.0, 11.0))},
        {"the outgoing voice reads on too",
         2.0,
         12.0,
         {},
         blocksBetween(2.0, 5.0),
         blocksBetween(12.0, 15.0),
         {}},
        {"near the end the read-ahead stops at the file's end",
         18.5,
         -1.0,
         {},
         blocksBetween(18.5, 20.0),
         {},
         {}},
        {"all of them at once",
         1.0,
         15.0,
         {3.0f},
         blocksBetween(1.0, 4.0),
         blocksBetween(15.0, 18.0),
         blocksBetween(3.0, 4.0)},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case starts with streams 1, 2 and 3 freshly opened, so nothing from an earlier case
        // is resident.
        closeAll();
        auto& playing = open(1);
        auto& outgoing = open(2);
        auto& wantedOnly = open(3);
        std::vector<WantedTrack> wanted;
        if (c.playingAt >= 0.0)
        {
            // restartAt takes frames at 44100 Hz, so 5 s becomes frame 220500.
            playing.restartAt((juce::int64)(c.playingAt * rate));
            registry.setRole(StreamRole::playing, &playing);
        }
        if (c.outgoingAt >= 0.0)
        {
            outgoing.restartAt((juce::int64)(c.outgoingAt * rate));
            registry.setRole(StreamRole::outgoing, &outgoing);
        }
        if (!c.pads.empty())
        {
            // The wanted entry names entryId 3, the third stream, which has no role.
            wanted.push_back(wantedWithPads(3, {}));
            for (auto pad : c.pads)
                wanted.back().addPad(pad);
        }

        // Decoding runs to the end, so the expected sets are everything the plan ends up wanting.
        decodeAll(wanted);

        EXPECT_EQ(resident(playing), c.playingBlocks);
        EXPECT_EQ(resident(outgoing), c.outgoingBlocks);
        EXPECT_EQ(resident(wantedOnly), c.wantedBlocks);
    }
}

TEST_F(LoaderPolicyTest, TheBlockUnderThePlayPositionComesFirstThenPadsThenTheReadAhead)
{
    auto& playing = open(1);
    auto& next = open(2);
    playing.restartAt((juce::int64)(6.0 * rate));
    registry.setRole(StreamRole::playing, &playing);

    // Stream 1 both plays and is wanted with a pad at 0 s, while stream 2 has no role and a pad at
    // 4 s.
    const auto order = decodeAll({wantedWithPads(1, {0.0f}), wantedWithPads(2, {4.0f})});

    ASSERT_GE(order.size(), 4u);
    size_t i = 0;
    // The first quarter second from the play position at 6 s is decoded before anything else.
    for (auto block : blocksBetween(6.0, 6.25))
        EXPECT_EQ(order[i++], std::make_pair((const TrackStream*)&playing, block));
    // Then the pads, in the order the tracks are wanted.
    for (auto block : blocksBetween(0.0, 1.0))
        EXPECT_EQ(order[i++], std::make_pair((const TrackStream*)&playing, block));
    // Stream 2 has no role, yet its pad still comes before the playing stream's read-ahead.
    for (auto block : blocksBetween(4.0, 5.0))
        EXPECT_EQ(order[i++], std::make_pair((const TrackStream*)&next, block));
    // The read-ahead last.
    for (; i < order.size(); ++i)
        EXPECT_EQ(order[i].first, &playing);
    // At the end the playing stream holds its 3 s read-ahead from 6 s and its own pad; stream 2's
    // pad at 4 s is checked only through the order above.
    EXPECT_EQ(resident(playing),
              []
              {
                  auto blocks = blocksBetween(6.0, 9.0);
                  const auto pad = blocksBetween(0.0, 1.0);
                  blocks.insert(pad.begin(), pad.end());
                  return blocks;
              }());
}

TEST_F(LoaderPolicyTest, WhatWasJustPlayedIsKeptAndWhatLiesFurtherBackIsNot)
{
    auto& playing = open(1);
    registry.setRole(StreamRole::playing, &playing);
    playing.restartAt(0);
    decodeAll({});
    ASSERT_TRUE(resident(playing).count(blockAt(0.0)) == 1);

    // Played on to 10 s: half a second behind stays, the start does not.
    playing.restartAt((juce::int64)(10.0 * rate));
    // Here the plan is only built, not decoded, so isNeeded shows what it keeps around 10 s: 0.4 s
    // back (9.6) and 12.9 are kept, while 1.5 s back (8.5) and 13.5, past the 3 s read-ahead, are
    // not.
    plan({});
    EXPECT_TRUE(decodePlan.isNeeded(playing, blockAt(9.6)));
    EXPECT_TRUE(decodePlan.isNeeded(playing, blockAt(12.9)));
    EXPECT_FALSE(decodePlan.isNeeded(playing, blockAt(0.0)));
    EXPECT_FALSE(decodePlan.isNeeded(playing, blockAt(8.5)));
    EXPECT_FALSE(decodePlan.isNeeded(playing, blockAt(13.5)));

    // A stream no role names and nobody wants keeps nothing.
    registry.setRole(StreamRole::playing, nullptr);
    // With no role and an empty wanted list, the stream's blocks at the play position are not
    // needed either.
    plan({});
    EXPECT_FALSE(decodePlan.isNeeded(playing, blockAt(10.0)));
}

TEST_F(LoaderPolicyTest, ABudgetChangesHowFarAheadAndHowMuchAroundAPad)
{
    LoaderBudget budget;
    budget.readAheadSeconds = 1.0;
    budget.padSeconds = 0.5;
    // The policy is replaced before any planning, so from 5 s the stream should hold only 5 to 6 s
    // and 12 to 12.5 s.
    policy = LoaderPolicy(budget);
    auto& playing = open(1);
    playing.restartAt((juce::int64)(5.0 * rate));
    registry.setRole(StreamRole::playing, &playing);

    decodeAll({wantedWithPads(1, {12.0f})});

    auto expected = blocksBetween(5.0, 6.0);
    const auto pad = blocksBetween(12.0, 12.5);
    expected.insert(pad.begin(), pad.end());
    EXPECT_EQ(resident(playing), expected);
}

TEST_F(LoaderPolicyTest, RunsAreMadeWhereThePlayerAndThePadsNeedThemAndStaleOnesGo)
{
    struct Case
    {
        const char* what;
        bool isPlayed;
        double playAt;
        std::vector<float> pads;
        std::vector<double> existingAnchors;
        std::vector<double> expectedAdds;
        std::vector<double> expectedRetired;
    };
    // Adds are compared as an ordered list: the play position comes first, but only when the
    // stream is played, then the pads in the order given, with repeats and a pad equal to the play
    // position made only once. Retired runs are compared as a set. A pad at 30 s lies past the 20
    // s file.
    const Case cases[] = {
        {"a played stream with nothing made", true, 5.0, {0.0f, 2.0f}, {}, {5.0, 0.0, 2.0}, {}},
        {"a pad at the play position is made once", true, 2.0, {2.0f, 0.0f, 0.0f}, {}, {2.0, 0.0}, {}},
        {"a stream only wanted gets its pads", false, 5.0, {1.0f}, {}, {1.0}, {}},
        {"a pad past the end is skipped", false, 0.0, {30.0f, 1.0f}, {}, {1.0}, {}},
        {"runs nobody needs any more go", false, 0.0, {1.0f}, {1.0, 7.0, 9.0}, {}, {7.0, 9.0}},
    };
    // A 48000 Hz file opened at high quality; every case requires such a stream to use runs.
    const double fileRate = 48000.0;
    // Run anchors are frames of the file, so seconds are converted at 48000 Hz; for example, 2 s
    // is frame 96000.
    const auto frame = [fileRate](double seconds) { return (juce::int64)(seconds * fileRate); };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        closeAll();
        auto& stream = open(1, fileRate, 20.0, ResamplingQuality::high);
        ASSERT_TRUE(stream.usesRuns());
        stream.restartAt(frame(c.playAt));
        std::vector<ResampledRun*> existing;
        // Runs that already exist are created directly on the stream before arranging, so they can
        // be kept or retired.
        for (auto anchor : c.existingAnchors)
            existing.push_back(stream.addRun(frame(anchor)));
        WantedTrack track;
        for (auto pad : c.pads)
            track.addPad(pad);

        // When isPlayed is false the play position set by restartAt makes no run: the case playing
        // at 5 s but only wanted adds just its pad at 1 s.
        const auto changes = LoaderPolicy::arrangeRuns(stream, &track, c.isPlayed);

        // Only the first numAdd entries of add are filled.
        std::vector<juce::int64> adds(changes.add.begin(), changes.add.begin() + changes.numAdd);
        std::vector<juce::int64> expectedAdds;
        for (auto seconds : c.expectedAdds)
            expectedAdds.push_back(frame(seconds));
        EXPECT_EQ(adds, expectedAdds);

        // Retired runs are compared by anchor as a set, so their order is not checked.
        std::set<juce::int64> retired;
        for (int i = 0; i < changes.numRetire; ++i)
            retired.insert(changes.retire[(size_t)i]->getAnchor());
        std::set<juce::int64> expectedRetired;
        for (auto seconds : c.expectedRetired)
            expectedRetired.insert(frame(seconds));
        EXPECT_EQ(retired, expectedRetired);
    }
}

//==================================================================================================
TEST(LoaderWakeRuleTest, WakesForANewStreamAMoveOrANewFormatAndNotForAPause)
{
    // Only the addresses of these two objects are used, and they tell the two streams apart.
    const int streamA = 0, streamB = 0;
    LoaderWakeRule::View planned;
    planned.hostRate = 48000.0f;
    planned.blockSize = 512;
    planned.roles[(size_t)StreamRole::playing] = {&streamA, 100000, 48000.0f};

    struct Case
    {
        const char* what;
        std::function<void(LoaderWakeRule::View&)> change;
        bool wakes;
    };
    // With 0.75 passed as the threshold and 48000 Hz, a move of 20000 frames (about 0.42 s) does
    // not wake the loader, while 36000 frames (exactly 0.75 s) does; a larger block size wakes it
    // but a smaller one does not.
    const Case cases[] = {
        {"nothing moved (paused)", [](auto&) {}, false},
        {"played a little", [](auto& v) { v.roles[(size_t)StreamRole::playing].position += 20000; }, false},
        {"played three quarters of a second",
         [](auto& v) { v.roles[(size_t)StreamRole::playing].position += 36000; }, true},
        {"jumped back", [](auto& v) { v.roles[(size_t)StreamRole::playing].position = 0; }, true},
        {"another stream plays", [&](auto& v) { v.roles[(size_t)StreamRole::playing].stream = &streamB; },
         true},
        {"the track stopped", [](auto& v) { v.roles[(size_t)StreamRole::playing] = {}; }, true},
        {"a crossfade began",
         [&](auto& v) {
             v.roles[(size_t)StreamRole::outgoing] = {&streamB, 5, 48000.0f};
         },
         true},
        {"the host's rate changed", [](auto& v) { v.hostRate = 44100.0f; }, true},
        {"the quality changed", [](auto& v) { v.quality = ResamplingQuality::high; }, true},
        {"blocks grew", [](auto& v) { v.blockSize = 1024; }, true},
        {"blocks shrank", [](auto& v) { v.blockSize = 256; }, false},
    };
    for (const auto& c : cases)
    {
        // Each case changes a copy, so it is always compared with the same planned view.
        auto now = planned;
        c.change(now);
        EXPECT_EQ(LoaderWakeRule::needsLoader(planned, now, 0.75), c.wakes) << c.what;
    }
}
