#pragma once

// The transport's actions (see TransportActions for each one's label, shortcut and whether MIDI can
// learn it). The MIDI-learnable ones come first: their values are stored in midi.map as binding
// indices, so they must not change. A new action goes before numTransportActions, with its row.
enum TransportAction
{
    NextTrack = 0,
    PreviousTrack = 1,
    TogglePlay = 2,
    ToggleLoop = 3,
    // The bindings of midi.map: one per learnable action.
    numLearnableActions = 4,
    JumpToCue = 4,
    ToggleFollowHost = 5,
    numTransportActions = 6
};
