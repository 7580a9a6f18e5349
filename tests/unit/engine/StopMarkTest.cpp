#include "support/EngineRig.h"

#include <gtest/gtest.h>

#include <vector>

// The stop mark of a playlist row: it stays with its entry while the list around it changes, and
// the transport action ToggleStopMark flips it from the editor (message thread) and from MIDI
// (audio thread) without moving the track.
namespace
{
struct Row
{
    juce::String name;
    bool marked;
    bool operator==(const Row& other) const { return name == other.name && marked == other.marked; }
};

void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.name << (row.marked ? "*" : "");
}

std::vector<Row> rowsOf(const Playlist& playlist)
{
    std::vector<Row> rows;
    for (int i = 0; i < playlist.size(); ++i)
        rows.push_back({juce::File(playlist.get(i)->getPath()).getFileNameWithoutExtension(),
                        playlist.get(i)->hasStopMark()});
    return rows;
}

juce::MidiMessage stopMarkButton()
{
    return juce::MidiMessage::controllerEvent(1, 20, 127);
}
} // namespace

TEST(StopMarks, StayWithTheirEntriesWhileOtherRowsComeAndGo)
{
    EngineRig rig(512);
    auto& playlist = rig.engine.getPlaylist();
    for (const auto* name : {"a", "b", "c", "d"})
        playlist.addFile(rig.folder.file(juce::String(name) + ".wav"));
    playlist.setStopMark(1, true);
    EXPECT_TRUE(playlist.toggleStopMark(3));
    // Rows that are not there change nothing.
    playlist.setStopMark(4, true);
    EXPECT_FALSE(playlist.toggleStopMark(-1));
    ASSERT_EQ(rowsOf(playlist), (std::vector<Row>{{"a", false}, {"b", true}, {"c", false}, {"d", true}}));

    playlist.remove(0);
    playlist.addFile(rig.folder.file("e.wav"));
    playlist.select(2);
    playlist.remove(1);
    EXPECT_EQ(rowsOf(playlist), (std::vector<Row>{{"b", true}, {"d", true}, {"e", false}}));
    EXPECT_FALSE(playlist.toggleStopMark(0));
    EXPECT_EQ(rowsOf(playlist), (std::vector<Row>{{"b", false}, {"d", true}, {"e", false}}));
}

TEST(StopMarks, TheEditorsActionFlipsTheGivenEntryOrElseTheCurrentOne)
{
    EngineRig rig(512);
    auto& first = rig.addTrack(0, 4410);
    auto& second = rig.addTrack(1, 4410);

    // No current track yet, no entry given: nothing to flip.
    rig.engine.performAction(ToggleStopMark);
    EXPECT_FALSE(first.hasStopMark());
    EXPECT_FALSE(second.hasStopMark());

    rig.engine.performAction(ToggleStopMark, &second);
    EXPECT_TRUE(second.hasStopMark());
    rig.engine.getPlaylist().select(0);
    rig.engine.performAction(ToggleStopMark);
    EXPECT_TRUE(first.hasStopMark());
    rig.engine.performAction(ToggleStopMark, &second);
    EXPECT_FALSE(second.hasStopMark());
    EXPECT_EQ(rig.engine.getPlaylist().getCurrentIndex(), 0);
}

// The learned message flips the current track's mark in the block it arrives in; the track, the
// transport and the other rows stay as they were. Two in one block cancel out.
TEST(StopMarks, MidiFlipsTheCurrentTracksMarkAndNothingElse)
{
    for (const bool realtime : {false, true})
    {
        SCOPED_TRACE(realtime ? "real-time" : "bounce");
        EngineRig rig(512, PlayerRig::fileRate, realtime);
        auto& first = rig.addTrack(0, 44100);
        auto& second = rig.addTrack(1, 44100);
        rig.engine.getMidiMap().setMessageKey(ToggleStopMark, MidiLearnMap::keyForMessage(stopMarkButton()));
        rig.engine.getPlaylist().select(1);
        rig.engine.togglePlay();
        rig.waitForStreaming();
        rig.render();

        struct Step
        {
            int messages;
            bool marked;
        };
        for (const auto& step : {Step{1, true}, Step{2, true}, Step{0, true}, Step{1, false}})
        {
            juce::MidiBuffer midi;
            for (int i = 0; i < step.messages; ++i)
                midi.addEvent(stopMarkButton(), i);
            rig.render(midi);
            EXPECT_EQ(second.hasStopMark(), step.marked) << step.messages;
            EXPECT_FALSE(first.hasStopMark());
            EXPECT_EQ(rig.engine.getTransport().currentIndex.load(), 1);
            EXPECT_FALSE(rig.engine.getTransport().stopped.load());
            EXPECT_EQ(rig.engine.getTransport().pendingStopMarkToggles.load(), 0u);
        }
    }
}
