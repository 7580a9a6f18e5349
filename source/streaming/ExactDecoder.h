#pragma once

#include "streaming/StreamStore.h"
#include "streaming/TrackStream.h"

#include <juce_audio_formats/juce_audio_formats.h>

// The exact road to decoded audio, for runs whose output must follow the engine block for block (a
// bounce, the renderer, a processor no host has prepared): it opens, decodes and makes runs on the
// calling thread, under the store's mutex, waiting for the loader's current block if it must.
//
// Threads: the thread that plays in a non-real-time run (it may open files, allocate and free).
class ExactDecoder : public TrackStream::BlockDecoder
{
public:
    ExactDecoder(juce::AudioFormatManager& formats, StreamStore& store) noexcept;

    // Finds or opens the stream and names it in the role; null when the file cannot be read.
    TrackStream* openNow(juce::uint64 entryId, const juce::String& path, float outputSampleRate,
                         int blockSize, ResamplingQuality quality, StreamRole role = StreamRole::playing);
    // Drops the stream and deletes it at once.
    void closeNow(TrackStream* stream);

    void decodeNow(TrackStream& stream, int blockIndex) override;
    ResampledRun* startRunNow(TrackStream& stream, juce::int64 anchor) override;
    void produceNow(TrackStream& stream, ResampledRun& run, int blockIndex) override;

private:
    // mutex held: a slot for a new stream, closing one that no role names if all are taken.
    int makeRoomLocked();

    juce::AudioFormatManager& formats;
    StreamStore& store;
};
