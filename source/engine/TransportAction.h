#pragma once

// The transport's actions (see TransportActions for each one's label, shortcut and whether MIDI can
// learn it). The MIDI-learnable ones come first: their values are stored in midi.map as binding
// indices ("midi-0", "midi-1", ...), so they must not change. A new learnable action takes the next
// binding index after the last learnable one (the actions that MIDI cannot learn move up: their
// values are stored nowhere); any other new action goes before numTransportActions. Each has its row.
enum TransportAction
{
    NextTrack = 0,
    PreviousTrack = 1,
    TogglePlay = 2,
    ToggleLoop = 3,
    // The stop mark of a row: MIDI toggles the current row's, the key the selected row's.
    ToggleStopMark = 4,
    // FADE: the playing track fades out, then playback stops with the next track cued.
    FadeOutAndStop = 5,
    // The bindings of midi.map: one per learnable action.
    numLearnableActions = 6,
    JumpToCue = 6,
    ToggleFollowHost = 7,
    numTransportActions = 8
};
