#pragma once

#include "engine/PlaylistEntry.h"
#include "streaming/TrackStream.h"

#include <memory>

// One entry's file opened as a stream and attached to the entry, as the engine's track loader
// does when it starts the entry: at the entry's cue, publishing its position. For tests and fuzz
// targets about a single stream, which render it on their own thread with
// TrackStream::directDecoder(). Detaches itself from the entry when it goes.
class EntryStream
{
public:
    EntryStream(PlaylistEntry& entry, juce::AudioFormatManager& formats, float hostSampleRate,
                int samplesPerBlockExpected);
    ~EntryStream();

    EntryStream(const EntryStream&) = delete;
    EntryStream& operator=(const EntryStream&) = delete;

    // Null when the file cannot be read.
    TrackStream* get() const { return stream.get(); }

    // Plays blocks of the given size on the calling thread and publishes the entry's position, as the
    // engine does after every block. Does nothing when the file could not be read.
    void playBlocks(int numBlocks, int blockSize) const;

private:
    PlaylistEntry& entry;
    std::unique_ptr<TrackStream> stream;
};
