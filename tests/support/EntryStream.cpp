#include "support/EntryStream.h"

EntryStream::EntryStream(PlaylistEntry& entryToPlay, juce::AudioFormatManager& formats, float hostSampleRate,
                         int samplesPerBlockExpected)
    : entry(entryToPlay)
    , stream(TrackStream::open(formats, entry.getPath(), entry.getEntryId(), hostSampleRate,
                               samplesPerBlockExpected))
{
    if (stream == nullptr)
        return;
    entry.resetPositionToCue();
    stream->restartAt((juce::int64)(entry.getCue() * stream->getFileSampleRate()));
    entry.attachSource(*stream);
}

EntryStream::~EntryStream()
{
    if (stream != nullptr)
        entry.detachSource(stream.get());
}
