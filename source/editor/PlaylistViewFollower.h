#pragma once

#include "editor/EntryAvailability.h"
#include "editor/PlaylistTable.h"
#include "editor/TransportPanel.h"
#include "editor/WaveformView.h"

#include <juce_core/juce_core.h>

class ReelboxProcessor;

// Keeps the editor's views on the processor's playlist: the table's rows (which the background
// scan, playlist loads and restores change outside the editor's commands), its selection, play
// marker, loudness and availability marks, the current track's stop mark (which MIDI toggles), and the entry
// that the waveform view and the transport panel show. The editor's timer calls look(); the editor's commands
// call refreshTable() when they are done.
//
// Threads: message thread only; every field is that thread's.
class PlaylistViewFollower
{
public:
    // Takes the processor's playlist as the table shows it now.
    PlaylistViewFollower(ReelboxProcessor& processor, PlaylistTable& table, WaveformView& waveformView,
                         TransportPanel& transportPanel);

    // One look at the processor (the editor's 200 ms timer).
    void look();
    void refreshTable();
    // Points the waveform view and the transport panel at the current entry, or at nothing.
    void showCurrentEntry();
    // Files dropped into an empty playlist: the first of them becomes current once it is there.
    void selectFirstWhenAdded() { firstToBeSelected = true; }

    int getLastTrackIndex() const { return lastTrackIndex; }

private:
    // The table's selection and play marker, and the entry the waveform view and the transport
    // panel show.
    void followCurrentTrack(int index, bool replaced);
    // The current track's file may go missing, fail to open in the loader, or come back.
    void followAvailability(int index);
    // MIDI toggles the current track's stop mark on the audio thread.
    void followStopMark(int index);
    // Timeline mode shows the START column, with the rows' starts on the host's timeline.
    void followTimeline();

    ReelboxProcessor& processor;
    PlaylistTable& table;
    WaveformView& waveformView;
    TransportPanel& transportPanel;

    int lastTrackIndex = -1;
    // Whether the play marker was last drawn for a playing or a paused track.
    bool lastStopped = true;
    // Whether the current track's file could be played when the timer last looked.
    EntryAvailability::State lastAvailability = EntryAvailability::State::readable;
    // Whether the current track had its stop mark when the timer last looked.
    bool lastStopMarked = false;
    int rowsInTable = 0;
    int loudnessRevisionShown = 0;
    juce::uint32 lastReplacements = 0;
    juce::uint32 lastRowSwaps = 0;
    // Set by a drop into an empty playlist until its first file has been added.
    bool firstToBeSelected = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PlaylistViewFollower)
};
