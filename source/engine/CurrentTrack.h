#pragma once

#include "engine/PlaylistEntry.h"
#include "engine/PlaylistSnapshot.h"
#include "engine/TrackEventQueue.h"
#include "engine/TransportState.h"
#include "engine/VoiceMix.h"
#include "streaming/StreamAccess.h"

// The track the engine plays: which entry, on which stream, and what the engine keeps of it while
// it plays. It opens the entry's stream when a new selection starts to play (at the cue), resumes a
// paused one, and lets go of the stream when the track stops playing.
//
// Threads: the playing thread's (a field of PlaybackEngine), one block at a time.
class CurrentTrack
{
public:
    // `entry` is compared by address and dereferenced only while it is in the block's snapshot.
    struct State
    {
        PlaylistEntry* entry = nullptr;
        int indexHint = -1;
        TrackStream* stream = nullptr;
        juce::uint64 entryId = 0;
        juce::uint32 selection = 0;
        // Seconds by which the cue lies beyond the end (0 if it does not; may be infinite). The
        // start lands on the end, but the end rule still counts from the cue, as it did when the
        // cue itself was the start; dropped once the cursor is moved back into the track.
        float cueOverrun = 0.0f;
        // The last block rendered it (a seam then has old audio to fade out).
        bool audible = false;
        // Paused while it sounded: it ramps in when play resumes.
        bool paused = false;
        // Output frames of the gap played since the track's last heard frame.
        juce::int64 gapFramesPlayed = 0;
    };

    // Where the block stands: its snapshot, the road to the streams and the host's format.
    struct Where
    {
        const PlaylistSnapshot& snapshot;
        StreamAccess& access;
        float hostRate;
        ResamplingQuality quality;
        // The frame of the block at which a track that starts now starts (for its event).
        int frame;
    };

    CurrentTrack(TransportState& transport, VoiceMix& voices, TrackEventQueue& events) noexcept;

    // The entry's stream for this part of the block: the playing one while its selection holds
    // (resumed if it was paused), else the entry's own, started at its cue; null while it cannot
    // play yet. Another track that was playing is left first (audibly, with a seam).
    TrackStream* streamFor(PlaylistEntry& entry, int index, const Where& where, int numSamples);
    // Lets go of the playing stream, if any.
    void stop(const PlaylistSnapshot& snapshot, StreamAccess& access);
    // The next start plays from this file frame instead of the cue, with this many frames of the
    // gap after the track already behind it (timeline mode's locate).
    void startNextAt(juce::int64 fileFrame, juce::int64 gapFramesPlayed) noexcept
    {
        startOverride = fileFrame;
        gapOverride = gapFramesPlayed;
    }

    State state;

private:
    TrackStream* start(PlaylistEntry& entry, int index, const Where& where, int numSamples);

    // See startNextAt (-1: none).
    juce::int64 startOverride = -1;
    juce::int64 gapOverride = 0;

    TransportState& transport;
    VoiceMix& voices;
    TrackEventQueue& events;
};
