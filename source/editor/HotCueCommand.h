#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PlaylistEntry;
class ReelboxProcessor;

// The user's hot cues, segue and intro end from the editor (the digit keys, the waveform's menu):
// a jump is the transport action JumpToHotCue1 ... 8, carried out by the engine on the current
// track; in learn mode the next MIDI message is bound to the action, as a transport button binds
// its own (setting the segue or the intro end from the menu binds "at the play position").
//
// Threads: message thread only.
namespace HotCueCommand
{
// A digit key (see HotCueKey): 1 ... 8 jump to that hot cue of the current track, Shift with them
// sets it at the current track's play position. Returns whether the key was one of these.
bool handleKey(ReelboxProcessor& processor, const juce::KeyPress& key);

void jump(ReelboxProcessor& processor, int hotCue);
// Hot cue 1 ... 8 of the current track at its play position (nothing without a current track).
void setAtPlayPosition(ReelboxProcessor& processor, int hotCue);

// In learn mode, the next MIDI message sets the segue (or the intro end) at the play position.
void armSegueLearn(ReelboxProcessor& processor);
void armIntroLearn(ReelboxProcessor& processor);
} // namespace HotCueCommand
