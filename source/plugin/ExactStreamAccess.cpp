/*
 * Opens an entry's stream at once for exact rendering and renders it with the streamer as block
 * decoder, so missing blocks are decoded rather than silent.
 */
#include "plugin/ExactStreamAccess.h"

TrackStream* ExactStreamAccess::start(const PlaylistEntry& entry, juce::uint32, float hostRate,
                                      int numSamples, juce::int64& startFrame)
{
    auto* stream = streamer.openNow(entry.getEntryId(), entry.getPath(), hostRate, numSamples);
    if (stream != nullptr)
        startFrame = (juce::int64)(entry.getCue() * stream->getFileSampleRate());
    return stream;
}

int ExactStreamAccess::render(TrackStream& stream, juce::AudioBuffer<float>& buffer)
{
    return stream.render(buffer, 0, buffer.getNumSamples(), &streamer, true);
}
