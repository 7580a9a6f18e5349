#pragma once

class PlaylistEntry;
class ReelboxProcessor;

// The user's toggle of a stop mark from the editor (the S key, the table's and the waveform's
// right-click menus): carried out as the transport action ToggleStopMark, and, in learn mode, the
// next MIDI message is bound to that action, as a transport button binds its own.
//
// Threads: message thread only.
namespace StopMarkCommand
{
// Flips the mark of `entry`, or of the current track when it is null (nothing without one).
void toggle(ReelboxProcessor& processor, PlaylistEntry* entry);
} // namespace StopMarkCommand
