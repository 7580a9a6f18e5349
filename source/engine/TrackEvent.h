#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <limits>

// What happened to a track, as the engine tells the message thread or an offline caller (the
// renderer), so that neither has to watch streams or check files to learn it.
//
// Threads: a plain value.
struct TrackEvent
{
    enum class Kind : juce::uint8
    {
        started,         // the track began to play (its stream opened at its start)
        ended,           // the track played to its end, gap included, or to where a crossfade took over
        movedOver,       // the engine went past the track without playing it (see `reason`)
        couldNotOpen,    // the track's file could not be opened when it was chosen; once per choice
        stopped,         // playback stopped by itself (see `reason`)
        loudnessMeasured // the track's loudness arrived (`lufs`, `truePeakDb`)
    };

    enum class Reason : juce::uint8
    {
        none,
        unreadable,    // movedOver: its file could not be opened when the engine moved into it
        endOfPlaylist, // stopped: nothing readable was left to play
        stopMark,      // stopped: the track carried a stop mark and ended; the next one is current
        fadedOut       // stopped: FADE faded the track out; the next one is current
    };

    Kind kind = Kind::started;
    Reason reason = Reason::none;
    // The entry's place in the playlist when it happened, and its identity (see PlaylistEntry).
    int index = -1;
    juce::uint64 entryId = 0;
    float lufs = std::numeric_limits<float>::quiet_NaN();
    float truePeakDb = std::numeric_limits<float>::quiet_NaN();
    // Where in the rendered block it happened, in output frames from the block's start: a track
    // that ends inside a block hands the rest of it to the next (0 for what no block carries).
    int frame = 0;
};
