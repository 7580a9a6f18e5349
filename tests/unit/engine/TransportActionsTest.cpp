#include "engine/TransportActions.h"

#include <gtest/gtest.h>

#include <set>

// The table that the buttons, the keys, MIDI learn and the engine share. Its order and its
// learnable rows are part of midi.map (binding indices), and a key must lead to one action only.
TEST(TransportActions, RowsSitAtTheirActionsValueLearnableOnesAreMidiMapsBindingsAndKeysAreUnique)
{
    std::set<TransportActions::Shortcut> shortcuts;
    for (int i = 0; i < numTransportActions; ++i)
    {
        const auto& row = TransportActions::rows()[(size_t)i];
        EXPECT_EQ(row.action, i);
        EXPECT_EQ(&TransportActions::of((TransportAction)i), &row);
        EXPECT_EQ(row.midiLearnable, i < numLearnableActions) << row.label;
        EXPECT_NE(std::string(row.label), "") << i;
        if (row.shortcut != TransportActions::Shortcut::none)
        {
            EXPECT_TRUE(shortcuts.insert(row.shortcut).second) << row.label;
            EXPECT_EQ(TransportActions::forShortcut(row.shortcut), row.action);
        }
    }
    EXPECT_EQ(TransportActions::forShortcut(TransportActions::Shortcut::none), numTransportActions);
    // midi.map stores these values; they never move.
    EXPECT_EQ(NextTrack, 0);
    EXPECT_EQ(PreviousTrack, 1);
    EXPECT_EQ(TogglePlay, 2);
    EXPECT_EQ(ToggleLoop, 3);
    EXPECT_EQ(ToggleStopMark, 4);
}
