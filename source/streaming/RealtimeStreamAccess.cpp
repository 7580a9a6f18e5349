/*
 * Hands the audio thread streams that the track loader has already opened and tracks how long the
 * playing entry has waited for its stream. start() counts the waited host samples until the loader
 * publishes the stream. It then adopts the stream by naming it as the playing role and pushes the
 * start frame past the cue by the time waited.
 */
#include "streaming/RealtimeStreamAccess.h"

#include "common/FrameIndex.h"

TrackStream* RealtimeStreamAccess::start(const PlaylistEntry& entry, juce::uint32 selection, float hostRate,
                                         ResamplingQuality quality, int numSamples, juce::int64& startFrame)
{
    const auto entryId = entry.getEntryId();
    // A new entry or selection restarts the wait count, so time spent on an earlier one is never
    // carried.
    if (waitingEntryId != entryId || waitingSelection != selection)
    {
        waitingEntryId = entryId;
        waitingSelection = selection;
        waitedSamples = 0;
        carryWait = true;
    }

    auto* stream = adopt(streamer.find(entryId, hostRate, quality));
    if (stream == nullptr)
    {
        waitedSamples += numSamples;
        // Once opening has failed, a later successful open starts at the cue rather than far
        // along.
        if (streamer.hasFailedToOpen(entryId))
            carryWait = false;
        return nullptr;
    }

    startFrame =
        FrameIndex::fromSeconds(entry.getCue(), stream->getFileSampleRate(), stream->getTotalLength());
    const auto maxCarriedSamples = (juce::int64)(maxCarriedWaitSeconds * (double)hostRate);
    // At hostRate 48000 the limit is 96000 samples. A wait of 4800 samples at a ratio of 0.5 moves
    // the start 2400 frames.
    if (carryWait && waitedSamples > 0 && waitedSamples <= maxCarriedSamples)
        startFrame += (juce::int64)((double)waitedSamples * stream->getResamplingRatio());

    // Cleared, so the next entry's wait starts from zero.
    waitingEntryId = 0;
    waitingSelection = 0;
    waitedSamples = 0;
    carryWait = true;
    return stream;
}

int RealtimeStreamAccess::render(TrackStream& stream, juce::AudioBuffer<float>& buffer)
{
    return stream.render(buffer, 0, buffer.getNumSamples(), nullptr, false);
}

TrackStream* RealtimeStreamAccess::adopt(TrackStream* stream) noexcept
{
    if (stream == nullptr)
        return nullptr;
    // Tell the loader first, then check that it had not dropped the stream meanwhile.
    streamer.setRole(StreamRole::playing, stream);
    // If the loader dropped the stream before it saw the role, find() no longer returns it, and
    // the role is cleared.
    if (streamer.find(stream->getEntryId(), stream->getOutputSampleRate(), stream->getQuality()) == stream)
        return stream;
    streamer.setRole(StreamRole::playing, nullptr);
    return nullptr;
}
