#include "engine/TransportActions.h"

namespace TransportActions
{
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
    return rows()[(std::size_t)action];
}

TransportAction forShortcut(Shortcut shortcut) noexcept
{
    if (shortcut != Shortcut::none)
        for (const auto& row : rows())
            if (row.shortcut == shortcut)
                return row.action;
    return numTransportActions;
}
} // namespace TransportActions
