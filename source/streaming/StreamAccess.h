#pragma once

#include "engine/PlaylistEntry.h"
#include "streaming/TrackStream.h"

// How the engine reaches an entry's decoded audio in one block. The engine chooses one access per
// block: RealtimeStreamAccess while a host plays in real time (only memory the track loader
// prepared; what is not there plays as silence), ExactStreamAccess otherwise (a bounce, the
// renderer, tests: files are opened and decoded on the calling thread, so the output follows the
// engine's rules block for block).
//
// Threads: the audio thread (the thread that calls processBlock) only.
class StreamAccess
{
public:
    virtual ~StreamAccess() = default;

    // The entry's stream, made the playing one, with the frame it starts at in `startFrame`; null
    // while it cannot play yet. `selection` tells one selection of the entry from the next.
    virtual TrackStream* start(const PlaylistEntry& entry, juce::uint32 selection, float hostRate,
                               ResamplingQuality quality, int numSamples, juce::int64& startFrame) = 0;
    // Whether the entry's file could not be opened the last time it was tried (start() returned
    // null because of it, not because the stream is not ready yet).
    virtual bool hasFailedToOpen(const PlaylistEntry& entry) const noexcept = 0;
    // The engine no longer plays the stream.
    virtual void stop(TrackStream& stream) = 0;
    // Renders one block into the buffer's first two channels; returns the input frames that were
    // missing.
    virtual int render(TrackStream& stream, juce::AudioBuffer<float>& buffer) = 0;
};
