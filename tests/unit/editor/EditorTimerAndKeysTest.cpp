/*
 * Drives the editor's timer and key handling by calling timerCallback and keyPressed directly on
 * an EditorRig, so no real timer or window is needed. The timer tests check that the table
 * selection, the waveform view and the transport panel follow the processor's current track index
 * only when that index changes, and clear when the playlist empties. The key tests check that
 * Space toggles play, F9 toggles loop and F10 moves a track to its cue, whatever modifiers are
 * held. They also check that every listed key is reported as handled, including keys bound to
 * nothing.
 */
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

using windowtest::EditorRig;

namespace
{
// Everything the timer keeps in step, in one line for the assertions.
struct ShownTrack
{
    // First selected row of the table, or -1 when no row is selected, as after a cleared playlist.
    int selectedRow;
    PlaylistEntry* waveformEntry;
    PlaylistEntry* transportEntry;
};

// Reads all three views at once, so each assertion block checks one snapshot taken after a tick.
ShownTrack shownTrack(ReelboxEditor& editor)
{
    return {editor.getPlaylistTable().getSelectedRow(0), editor.getWaveformView().getEntry(),
            editor.getTransportPanel().getCurrentEntry()};
}
} // namespace

TEST(EditorTimer, WithAnEmptyPlaylistOnlyTheTransportPanelIsRefreshed)
{
    EditorRig rig;
    // A cleared stopped flag means playing, so the refresh should switch the PLAY toggle on.
    rig.processor.stopped = false;
    rig.editor->timerCallback();

    // -1 is the index the editor keeps while no track is current.
    EXPECT_EQ(rig.editor->getLastTrackIndex(), -1);
    EXPECT_EQ(rig.editor->getWaveformView().getEntry(), nullptr);
    // The refresh shows the processor's flags on the PLAY toggle.
    juce::ToggleButton* play = nullptr;
    for (auto* child : rig.editor->getTransportPanel().getChildren())
        if (child->getName() == "playButton")
            play = dynamic_cast<juce::ToggleButton*>(child);
    ASSERT_NE(play, nullptr);
    EXPECT_TRUE(play->getToggleState());
    EXPECT_EQ(rig.editor->getTransportPanel().getCurrentEntry(), nullptr);
}

TEST(EditorTimer, FollowsAChangeOfTheCurrentIndexAndNothingElse)
{
    EditorRig rig;
    auto* first = rig.addTrack("a.wav");
    auto* second = rig.addTrack("b.wav");
    rig.addTrack("c.wav");

    // Added tracks alone do not change the index the timer sees (-1 until one is made current).
    rig.editor->timerCallback();
    EXPECT_EQ(rig.editor->getLastTrackIndex(), -1);

    rig.processor.selectTrack(1);
    rig.editor->timerCallback();
    auto shown = shownTrack(*rig.editor);
    EXPECT_EQ(shown.selectedRow, 1);
    EXPECT_EQ(shown.waveformEntry, second);
    EXPECT_EQ(shown.transportEntry, second);
    EXPECT_EQ(rig.editor->getLastTrackIndex(), 1);

    // The user selects another row and the views show another entry: while the index stays, the
    // timer leaves them alone.
    rig.editor->getPlaylistTable().selectRow(2);
    rig.editor->getWaveformView().setEntry(first);
    rig.editor->timerCallback();
    shown = shownTrack(*rig.editor);
    EXPECT_EQ(shown.selectedRow, 2);
    EXPECT_EQ(shown.waveformEntry, first);

    // The new index overrides the user's row 2 and reaches the transport panel; the waveform
    // already showed the first entry, so only the row and the transport prove the update.
    rig.processor.selectTrack(0);
    rig.editor->timerCallback();
    shown = shownTrack(*rig.editor);
    EXPECT_EQ(shown.selectedRow, 0);
    EXPECT_EQ(shown.waveformEntry, first);
    EXPECT_EQ(shown.transportEntry, first);
}

TEST(EditorTimer, AnEmptiedPlaylistClearsTheSelectionAndTheViews)
{
    EditorRig rig;
    rig.addTrack("a.wav");
    rig.processor.selectTrack(0);
    rig.editor->timerCallback();
    ASSERT_EQ(shownTrack(*rig.editor).selectedRow, 0);

    // Emptying the playlist drops the current index, which the next tick must turn into no
    // selection and null views.
    rig.processor.clearPlaylist();
    rig.editor->timerCallback();
    const auto shown = shownTrack(*rig.editor);
    EXPECT_EQ(shown.selectedRow, -1);
    EXPECT_EQ(shown.waveformEntry, nullptr);
    EXPECT_EQ(shown.transportEntry, nullptr);
    EXPECT_EQ(rig.editor->getLastTrackIndex(), -1);
}

TEST(EditorTimer, SelectsARowThatArrivedSinceTheTableLastRefreshed)
{
    EditorRig rig;
    // Added behind the table's back (as a background scan does) and made current at once.
    auto* entry = rig.addTrack("a.wav");
    // No tick has run since the add, so the table has not yet refreshed its rows; the selection
    // must still land on row 0.
    rig.processor.selectTrack(0);
    rig.editor->timerCallback();
    EXPECT_EQ(rig.editor->getPlaylistTable().getSelectedRow(0), 0);
    EXPECT_EQ(rig.editor->getWaveformView().getEntry(), entry);
}

//==================================================================================================
namespace
{
// One key with its modifiers, and which of the two processor flags it should flip; both false for
// keys that are only consumed.
struct ToggleKeyCase
{
    const char* name;
    int keyCode;
    juce::ModifierKeys modifiers;
    bool togglesPlay;
    bool togglesLoop;
};

class EditorToggleKeys : public ::testing::TestWithParam<ToggleKeyCase>
{
};

// Lets gtest print a case by its name in failure messages instead of as raw bytes.
void PrintTo(const ToggleKeyCase& c, std::ostream* os)
{
    *os << c.name;
}
} // namespace

TEST_P(EditorToggleKeys, FlipsTheirFlagAndAreConsumed)
{
    const auto& c = GetParam();
    EditorRig rig;
    // Presses in a row: the guard against a double press (tested on its own) is off.
    rig.processor.getEngine().getShowSettings().goWindowMs = 0.0f;
    rig.addTrack("a.wav");
    // Flips are checked against the starting flags, so the test does not depend on their defaults.
    const bool stoppedBefore = rig.processor.stopped.load();
    const bool loopingBefore = rig.processor.looping.load();

    // Every case expects keyPressed to return true, even for 'a', Return and F8, which flip
    // nothing.
    EXPECT_TRUE(rig.editor->keyPressed(juce::KeyPress(c.keyCode, c.modifiers, 0), rig.editor.get()));
    EXPECT_EQ(rig.processor.stopped.load(), c.togglesPlay ? !stoppedBefore : stoppedBefore);
    EXPECT_EQ(rig.processor.looping.load(), c.togglesLoop ? !loopingBefore : loopingBefore);

    // A second press flips back.
    EXPECT_TRUE(rig.editor->keyPressed(juce::KeyPress(c.keyCode, c.modifiers, 0), rig.editor.get()));
    EXPECT_EQ(rig.processor.stopped.load(), stoppedBefore);
    EXPECT_EQ(rig.processor.looping.load(), loopingBefore);
}

// Test names come from the case names, e.g.
// Keys/EditorToggleKeys.FlipsTheirFlagAndAreConsumed/CtrlF9; the Shift and Ctrl cases show that
// modifiers leave the binding unchanged.
INSTANTIATE_TEST_SUITE_P(Keys, EditorToggleKeys,
                         ::testing::Values(ToggleKeyCase{"Space", juce::KeyPress::spaceKey, {}, true, false},
                                           ToggleKeyCase{"ShiftSpace", juce::KeyPress::spaceKey,
                                                         juce::ModifierKeys::shiftModifier, true, false},
                                           ToggleKeyCase{"F9", juce::KeyPress::F9Key, {}, false, true},
                                           ToggleKeyCase{"CtrlF9", juce::KeyPress::F9Key,
                                                         juce::ModifierKeys::ctrlModifier, false, true},
                                           ToggleKeyCase{"LetterA", 'a', {}, false, false},
                                           ToggleKeyCase{
                                               "Return", juce::KeyPress::returnKey, {}, false, false},
                                           ToggleKeyCase{"F8", juce::KeyPress::F8Key, {}, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EditorKeys, F10JumpsToTheCueOfTheSelectedRowOrElseOfTheFirstEntry)
{
    EditorRig rig;
    auto* first = rig.addTrack("a.wav", 10.0);
    auto* second = rig.addTrack("b.wav", 10.0);
    // A tick lets the table learn of both rows before row 1 is selected.
    rig.editor->timerCallback();
    for (auto* entry : {first, second})
    {
        // Cue 2.5 and position 7.0 on both entries: a jump shows as 2.5 on one, while the other
        // keeps 7.0.
        entry->setCue(2.5f);
        rig.processor.setEntryPosition(entry, 7.0f);
    }

    rig.editor->getPlaylistTable().selectRow(1);
    EXPECT_TRUE(rig.editor->keyPressed(juce::KeyPress(juce::KeyPress::F10Key), rig.editor.get()));
    EXPECT_FLOAT_EQ(second->getPosition(), 2.5f);
    EXPECT_FLOAT_EQ(first->getPosition(), 7.0f);

    // With no row selected, F10 falls back to entry 0.
    rig.editor->getPlaylistTable().deselectAllRows();
    EXPECT_TRUE(rig.editor->keyPressed(juce::KeyPress(juce::KeyPress::F10Key), rig.editor.get()));
    EXPECT_FLOAT_EQ(first->getPosition(), 2.5f);
}

TEST(EditorKeys, F10WithAnEmptyPlaylistDoesNothingButIsConsumed)
{
    EditorRig rig;
    // With no entries F10 is still consumed and adds nothing to the playlist.
    EXPECT_TRUE(rig.editor->keyPressed(juce::KeyPress(juce::KeyPress::F10Key), rig.editor.get()));
    EXPECT_EQ(rig.processor.getNumEntries(), 0);
}
