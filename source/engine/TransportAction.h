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
    // The current track jumps to its hot cue 1 ... 8 (nothing while that one is not set); the
    // numbers follow each other, so hot cue n is JumpToHotCue1 + n - 1.
    JumpToHotCue1 = 6,
    JumpToHotCue2 = 7,
    JumpToHotCue3 = 8,
    JumpToHotCue4 = 9,
    JumpToHotCue5 = 10,
    JumpToHotCue6 = 11,
    JumpToHotCue7 = 12,
    JumpToHotCue8 = 13,
    // The current track's SEGUE and intro end move to its play position.
    SetSegueAtPosition = 14,
    SetIntroAtPosition = 15,
    // PREVIEW: the selected row plays on the preview output (or stops there).
    TogglePreview = 16,
    // The bindings of midi.map: one per learnable action.
    numLearnableActions = 17,
    JumpToCue = 17,
    ToggleFollowHost = 18,
    numTransportActions = 19
};

// The hot cue (1 ... 8) an action jumps to, or 0 for any other action.
constexpr int hotCueOf(int action) noexcept
{
    return action >= JumpToHotCue1 && action <= JumpToHotCue8 ? action - JumpToHotCue1 + 1 : 0;
}
