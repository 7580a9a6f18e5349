#pragma once

class PlaylistEntry;
class ReelboxProcessor;

// The preview as the editor's views see a track's play position: while the preview output plays an
// entry, the waveform that shows it draws and moves the preview's place, and the hot cue keys set
// their points there, on that entry; otherwise both use the track's own play position.
//
// Threads: message thread only.
namespace PreviewPosition
{
bool isPreviewed(ReelboxProcessor& processor, const PlaylistEntry& entry);
// The preview's place while it plays the entry, else the entry's play position.
float of(ReelboxProcessor& processor, const PlaylistEntry& entry);
// Moves the preview while it plays the entry, else the entry's play position.
void moveTo(ReelboxProcessor& processor, PlaylistEntry& entry, float seconds);
// The entry the preview plays, or null.
PlaylistEntry* previewedEntry(ReelboxProcessor& processor);
} // namespace PreviewPosition
