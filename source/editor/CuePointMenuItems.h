#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PlaylistEntry;
class ReelboxProcessor;

// The waveform menu's items for the hot cues, the segue and the intro end: a "Hot cues" submenu
// with "Set hot cue N here" for each and "Clear hot cue N" for each one set, then the segue's and
// the intro's items (their clear items only while set). Their ids are apart from the other items'
// (WaveformPointMenu).
//
// Threads: message thread only.
namespace CuePointMenuItems
{
enum Item
{
    setHotCue1 = 101,   // ... setHotCue1 + 7
    clearHotCue1 = 111, // ... clearHotCue1 + 7
    setSegueItem = 121,
    clearSegueItem = 122,
    setIntroItem = 123,
    clearIntroItem = 124
};

// `entry` (may be null: no clear items) tells which points are set.
void addTo(juce::PopupMenu& menu, const PlaylistEntry* entry);

// Sets or clears the point a choice names, setting it at `time`; false for an item not of these.
bool apply(PlaylistEntry& target, int itemId, float time);

// In learn mode, setting the segue or the intro end binds the next MIDI message to setting it at
// the play position (see HotCueCommand).
void armLearn(ReelboxProcessor& processor, int itemId);
} // namespace CuePointMenuItems
