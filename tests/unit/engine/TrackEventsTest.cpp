#include "engine/TrackEvent.h"
#include "support/EngineRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The engine tells what happened to each track as it happens, so that a caller (the renderer, a
// remote, the editor) never has to watch streams or check files to learn it. Played offline block
// by block, as the renderer does.
namespace
{
using Kind = TrackEvent::Kind;

std::string describe(const std::vector<TrackEvent>& events)
{
    static const char* const names[] = {"started",      "ended",   "movedOver",
                                        "couldNotOpen", "stopped", "loudness"};
    std::string text;
    for (const auto& event : events)
        text += std::string(names[(int)event.kind]) + "(" + std::to_string(event.index) + ") ";
    return text;
}

// Plays blocks until `numBlocks` have passed, collecting the events after each block, and the block
// after which each arrived.
struct Played
{
    std::vector<TrackEvent> events;
    std::vector<int> blockOf;
};

Played play(EngineRig& rig, int numBlocks)
{
    Played played;
    std::vector<TrackEvent> taken;
    for (int block = 0; block < numBlocks; ++block)
    {
        rig.render();
        taken.clear();
        rig.engine.takeTrackEvents(taken);
        for (const auto& event : taken)
        {
            played.events.push_back(event);
            played.blockOf.push_back(block);
        }
    }
    return played;
}

// Play from the first track, as PLAY on a fresh playlist does.
void playFromTheFirstTrack(EngineRig& rig)
{
    rig.engine.getPlaylist().select(0);
    rig.engine.getTransport().stopped = false;
}

std::vector<TrackEvent> withoutLoudness(const std::vector<TrackEvent>& events)
{
    std::vector<TrackEvent> kept;
    for (const auto& event : events)
        if (event.kind != Kind::loudnessMeasured)
            kept.push_back(event);
    return kept;
}
} // namespace

TEST(TrackEvents, TracksThatPlayThroughStartAndEndInTheBlocksWhereTheyDo)
{
    EngineRig rig(512);
    rig.useHardCuts();
    rig.engine.getGapSeconds().store(0.0f);
    const auto& first = rig.addTrack(0, 2048);
    const auto& second = rig.addTrack(1, 1024);
    playFromTheFirstTrack(rig);

    const auto played = play(rig, 8);
    const auto events = withoutLoudness(played.events);
    ASSERT_GE(events.size(), 4u) << describe(events);
    EXPECT_EQ(events[0].kind, Kind::started);
    EXPECT_EQ(events[0].index, 0);
    EXPECT_EQ(events[0].entryId, first.getEntryId());
    EXPECT_EQ(events[1].kind, Kind::ended);
    EXPECT_EQ(events[1].index, 0);
    EXPECT_EQ(events[2].kind, Kind::started);
    EXPECT_EQ(events[2].index, 1);
    EXPECT_EQ(events[2].entryId, second.getEntryId());
    EXPECT_EQ(events[3].kind, Kind::ended);
    EXPECT_EQ(events[3].index, 1);
    // 2048 samples are four blocks: the end is seen in the fourth block (no gap), the next track
    // starts in the fifth; 1024 samples later it ends too.
    EXPECT_EQ(played.blockOf[0], 0);
    EXPECT_EQ(played.blockOf[1], 3);
    EXPECT_EQ(played.blockOf[2], 4);
    EXPECT_EQ(played.blockOf[3], 5);
}

TEST(TrackEvents, AFileThatVanishedIsMovedOverOrReportedOnceAndTheEndOfTheListStops)
{
    struct Case
    {
        const char* name;
        int vanished;            // which of three tracks loses its file
        bool userChoosesIt;      // selected by the user rather than reached by auto-advance
        std::vector<Kind> kinds; // the events, loudness apart
    };
    const std::vector<Case> cases{
        {"middle, reached by advance",
         1,
         false,
         {Kind::started, Kind::ended, Kind::movedOver, Kind::started, Kind::ended}},
        {"last, reached by advance",
         2,
         false,
         {Kind::started, Kind::ended, Kind::started, Kind::ended, Kind::movedOver, Kind::stopped}},
        {"chosen by the user", 1, true, {Kind::couldNotOpen}},
    };
    for (const auto& c : cases)
    {
        EngineRig rig(512);
        rig.useHardCuts();
        rig.engine.getGapSeconds().store(0.0f);
        for (int track = 0; track < 3; ++track)
            rig.addTrack(track, 1024);
        ASSERT_TRUE(rig.trackFile(c.vanished).deleteFile());
        rig.engine.getPlaylist().select(c.userChoosesIt ? c.vanished : 0);
        rig.engine.getTransport().stopped = false;

        // After the last track ends it plays again from its cue (playback never stops by itself
        // while there is something to play), so only the first events are compared.
        const auto events = withoutLoudness(play(rig, 12).events);
        ASSERT_GE(events.size(), c.kinds.size()) << c.name << ": " << describe(events);
        for (size_t i = 0; i < c.kinds.size(); ++i)
            EXPECT_EQ(events[i].kind, c.kinds[i]) << c.name << ": " << describe(events);
        // Nothing follows a stop; a track the user chose is reported once, not every block.
        if (c.kinds.back() == Kind::stopped || c.userChoosesIt)
        {
            EXPECT_EQ(events.size(), c.kinds.size()) << c.name << ": " << describe(events);
        }
        for (const auto& event : events)
            if (event.kind == Kind::movedOver || event.kind == Kind::couldNotOpen)
            {
                EXPECT_EQ(event.index, c.vanished) << c.name;
                EXPECT_EQ(event.reason, event.kind == Kind::movedOver ? TrackEvent::Reason::unreadable
                                                                      : TrackEvent::Reason::none)
                    << c.name;
            }
    }
}

TEST(TrackEvents, ACrossfadeEndsTheOutgoingTrackWhereTheNextOneStarts)
{
    EngineRig rig(512);
    rig.engine.setCrossfadeSeconds(1024.0f / (float)EngineRig::fileRate);
    rig.addTrack(0, 4096);
    rig.addTrack(1, 4096);
    playFromTheFirstTrack(rig);

    const auto played = play(rig, 10);
    const auto events = withoutLoudness(played.events);
    ASSERT_GE(events.size(), 3u) << describe(events);
    EXPECT_EQ(events[1].kind, Kind::ended);
    EXPECT_EQ(events[1].index, 0);
    EXPECT_EQ(events[2].kind, Kind::started);
    EXPECT_EQ(events[2].index, 1);
    // 4096 samples are eight blocks; the crossfade of 1024 samples takes over two blocks before the
    // end, and the next track starts in the block after.
    EXPECT_EQ(played.blockOf[1], 5);
    EXPECT_EQ(played.blockOf[2], 6);
}

TEST(TrackEvents, LoudnessMeasuredByTheBackgroundAnalyzerArrivesAsAnEvent)
{
    EngineRig rig(512);
    auto& entry = rig.addTrack(0, 44100);
    ASSERT_TRUE(rig.engine.waitForLoudness());
    std::vector<TrackEvent> events;
    rig.engine.takeTrackEvents(events);
    ASSERT_EQ(events.size(), 1u) << describe(events);
    EXPECT_EQ(events[0].kind, Kind::loudnessMeasured);
    EXPECT_EQ(events[0].entryId, entry.getEntryId());
    EXPECT_FLOAT_EQ(events[0].lufs, entry.getLoudness());
    EXPECT_FALSE(std::isnan(events[0].lufs));
}
