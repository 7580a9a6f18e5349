#pragma once

#include "streaming/StreamAccess.h"
#include "streaming/TrackStreamer.h"

// Plays only what the track loader has prepared: no lock, no allocation, no file access. A track
// whose stream is not open yet is silent until it is, and then starts where it would be by now
// (within maxCarriedWaitSeconds), so a short wait for the disk does not shift the show.
class RealtimeStreamAccess : public StreamAccess
{
public:
    // A wait longer than this starts the track at its cue: the file was not readable, or the disk
    // far too slow, and "where it would be by now" means little.
    static constexpr double maxCarriedWaitSeconds = 2.0;

    explicit RealtimeStreamAccess(TrackStreamer& streamerToUse)
        : streamer(streamerToUse)
    {
    }

    TrackStream* start(const PlaylistEntry& entry, juce::uint32 selection, float hostRate,
                       ResamplingQuality quality, int numSamples, juce::int64& startFrame) override;
    // As the loader last published it.
    bool hasFailedToOpen(const PlaylistEntry& entry) const noexcept override
    {
        return streamer.hasFailedToOpen(entry.getEntryId());
    }
    // The loader closes the stream once it no longer wants it.
    void stop(TrackStream&) override { streamer.setRole(StreamRole::playing, nullptr); }
    int render(TrackStream& stream, juce::AudioBuffer<float>& buffer) override;

private:
    // The loader's stream for the entry, once it has been named as the playing one (the loader then
    // never closes it under us), or null.
    TrackStream* adopt(TrackStream* stream) noexcept;

    TrackStreamer& streamer;

    // The selection being waited for. Audio thread only.
    juce::uint64 waitingEntryId = 0;
    juce::uint32 waitingSelection = 0;
    juce::int64 waitedSamples = 0;
    // False once the loader failed to open the file: it then starts at its cue when readable.
    bool carryWait = true;
};
