/*
 * Routes StreamAccess calls to the streamer's ExactDecoder, so opening, decoding and closing all
 * happen on the calling thread. start records the entry that failed so that hasFailedToOpen can
 * answer.
 */
#include "streaming/ExactStreamAccess.h"

#include "common/FrameIndex.h"

TrackStream* ExactStreamAccess::start(const PlaylistEntry& entry, juce::uint32, float hostRate,
                                      ResamplingQuality quality, int numSamples, juce::int64& startFrame)
{
    auto* stream = streamer.getExactDecoder().openNow(entry.getEntryId(), entry.getPath(), hostRate,
                                                      numSamples, quality);
    failedEntryId = stream == nullptr ? entry.getEntryId() : 0;
    if (stream != nullptr)
        startFrame =
            FrameIndex::fromSeconds(entry.getCue(), stream->getFileSampleRate(), stream->getTotalLength());
    return stream;
}

int ExactStreamAccess::render(TrackStream& stream, juce::AudioBuffer<float>& buffer)
{
    // Renders the whole buffer from sample 0 and passes the exact decoder, so missing blocks are
    // made during the call.
    return stream.render(buffer, 0, buffer.getNumSamples(), &streamer.getExactDecoder(), true);
}
