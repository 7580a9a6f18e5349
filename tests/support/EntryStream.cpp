/*
 * Opens an entry's file as a TrackStream in the constructor. It then takes the entry's start
 * position, seeks to the cue and attaches the stream. playBlocks renders on the caller's thread
 * through directDecoder and publishes the position, and the destructor detaches. Every step is
 * skipped when TrackStream::open returns null.
 */
#include "support/EntryStream.h"

EntryStream::EntryStream(PlaylistEntry& entryToPlay, juce::AudioFormatManager& formats, float hostSampleRate,
                         int samplesPerBlockExpected)
    : entry(entryToPlay)
    , stream(TrackStream::open(formats, entry.getPath(), entry.getEntryId(), hostSampleRate,
                               samplesPerBlockExpected))
{
    if (stream == nullptr)
        return;
    entry.takeStartPosition();
    // The cue times the file's own sample rate gives a file sample. A cue of 1.5 at 48000 Hz
    // starts at sample 72000.
    stream->restartAt((juce::int64)(entry.getCue() * stream->getFileSampleRate()));
    entry.attachSource(*stream);
}

EntryStream::~EntryStream()
{
    if (stream != nullptr)
        entry.detachSource(stream.get());
}

void EntryStream::playBlocks(int numBlocks, int blockSize) const
{
    if (stream == nullptr)
        return;
    juce::AudioBuffer<float> buffer(2, blockSize);
    for (int block = 0; block < numBlocks; ++block)
        stream->render(buffer, 0, blockSize, &TrackStream::directDecoder(), true);
    entry.publishPosition(*stream);
}
