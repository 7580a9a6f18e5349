#pragma once

#include "streaming/StreamAccess.h"
#include "streaming/TrackStreamer.h"

// Opens, decodes and closes on the calling thread as it goes: a track starts at its cue in the
// block that selects it, and no block ever misses audio. For runs that must be exact (a host
// rendering offline, or a processor no host has prepared).
class ExactStreamAccess : public StreamAccess
{
public:
    explicit ExactStreamAccess(TrackStreamer& streamerToUse)
        : streamer(streamerToUse)
    {
    }

    TrackStream* start(const PlaylistEntry& entry, juce::uint32 selection, float hostRate,
                       ResamplingQuality quality, int numSamples, juce::int64& startFrame) override;
    bool hasFailedToOpen(const PlaylistEntry& entry) const noexcept override
    {
        return entry.getEntryId() == failedEntryId;
    }
    void stop(TrackStream& stream) override { streamer.getExactDecoder().closeNow(&stream); }
    int render(TrackStream& stream, juce::AudioBuffer<float>& buffer) override;

private:
    TrackStreamer& streamer;
    // The entry whose file the last start() could not open (0: it opened). Audio thread only.
    juce::uint64 failedEntryId = 0;
};
