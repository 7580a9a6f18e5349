/*
 * Holds the one table of transport action rows and three lookups over it. rows() builds the table
 * on first use. of() reads a row by the action's value, which works only because the rows sit in
 * the enum's order. forShortcut() scans the rows for a key. spokenName() gives words for the two
 * symbol labels and the label otherwise.
 */
#include "engine/TransportActions.h"

namespace TransportActions
{
// A function-local static, which C++ initialises exactly once, even when several threads make the
// first call together.
const std::array<Row, numTransportActions>& rows() noexcept
{
    // In the order of TransportAction's values.
    static const std::array<Row, numTransportActions> table{{
        {NextTrack, ">>", "", Shortcut::none, true},
        {PreviousTrack, "<<", "", Shortcut::none, true},
        {TogglePlay, "PLAY", "Shortcut: Space", Shortcut::space, true},
        {ToggleLoop, "LOOP",
         "Right-click on the waveform to set loop points. Press this button or F9 on the keyboard to toggle.",
         Shortcut::f9, true},
        {ToggleStopMark, "Stop after this track",
         "Playback stops when this track ends. Right-click a row or the waveform, or press S, to toggle.",
         Shortcut::letterS, true},
        {FadeOutAndStop, "FADE",
         "Fades the playing track out, then stops with the next track ready at its cue. Press again to stop "
         "at once. Right-click to set the fade's length. Shortcut: F8",
         Shortcut::f8, true},
        {JumpToHotCue1, "Hot cue 1", "Jumps to hot cue 1. Shortcut: 1 (Shift+1 sets it)", Shortcut::digit1,
         true},
        {JumpToHotCue2, "Hot cue 2", "Jumps to hot cue 2. Shortcut: 2 (Shift+2 sets it)", Shortcut::digit2,
         true},
        {JumpToHotCue3, "Hot cue 3", "Jumps to hot cue 3. Shortcut: 3 (Shift+3 sets it)", Shortcut::digit3,
         true},
        {JumpToHotCue4, "Hot cue 4", "Jumps to hot cue 4. Shortcut: 4 (Shift+4 sets it)", Shortcut::digit4,
         true},
        {JumpToHotCue5, "Hot cue 5", "Jumps to hot cue 5. Shortcut: 5 (Shift+5 sets it)", Shortcut::digit5,
         true},
        {JumpToHotCue6, "Hot cue 6", "Jumps to hot cue 6. Shortcut: 6 (Shift+6 sets it)", Shortcut::digit6,
         true},
        {JumpToHotCue7, "Hot cue 7", "Jumps to hot cue 7. Shortcut: 7 (Shift+7 sets it)", Shortcut::digit7,
         true},
        {JumpToHotCue8, "Hot cue 8", "Jumps to hot cue 8. Shortcut: 8 (Shift+8 sets it)", Shortcut::digit8,
         true},
        {SetSegueAtPosition, "Set segue at the play position", "", Shortcut::none, true},
        {SetIntroAtPosition, "Set intro end at the play position", "", Shortcut::none, true},
        {TogglePreview, "PREVIEW",
         "Plays the selected row on the preview output (outputs 3-4) from where its last preview was, or its "
         "cue. Click the waveform to move it. Press again to stop. Right-click for its volume. Shortcut: P",
         Shortcut::letterP, true},
        {JumpToCue, "CUE",
         "Right-click on the waveform to set CUE point. Press this button or F10 on the keyboard to jump to "
         "the CUE point.",
         Shortcut::f10, false},
        {ToggleFollowHost, "HOST", "Follow host transport", Shortcut::none, false},
    }};
    return table;
}

const Row& of(TransportAction action) noexcept
{
    // Precondition: the action lies in 0 ... numTransportActions - 1, so forShortcut's
    // numTransportActions result must be tested before it comes here.
    return rows()[(std::size_t)action];
}

TransportAction forShortcut(Shortcut shortcut) noexcept
{
    // Shortcut::none is excluded first because several rows carry it, and NextTrack would
    // otherwise match. Each real shortcut appears in one row only, so the first match is the only
    // one.
    if (shortcut != Shortcut::none)
        for (const auto& row : rows())
            if (row.shortcut == shortcut)
                return row.action;
    // No row holds this value, so callers can tell "no action" apart from every real action.
    return numTransportActions;
}

const char* spokenName(TransportAction action) noexcept
{
    // ">>" and "<<" read as punctuation, or as nothing at all.
    if (action == NextTrack)
        return "Next track";
    if (action == PreviousTrack)
        return "Previous track";
    // The other labels are already words; for example, TogglePlay gives "PLAY".
    return of(action).label;
}
} // namespace TransportActions
