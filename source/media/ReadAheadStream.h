#pragma once

#include <juce_core/juce_core.h>

// Reads another stream in large blocks and hands out the bytes from memory: libsndfile's decoders
// ask for a few bytes at a time (mpg123 a frame header, then the frame), and a seek in an MP3 reads
// every frame header before the target, so each request going to the file would cost a system call.
//
// Others may read the source between calls: every block is read from where it belongs, never from
// wherever the source was left.
//
// Threads: whichever reads it, one at a time.
class ReadAheadStream : public juce::InputStream
{
public:
    explicit ReadAheadStream(juce::InputStream& sourceToRead, int blockBytes = 1 << 16);

    juce::int64 getTotalLength() override;
    bool isExhausted() override;
    int read(void* destination, int maxBytes) override;
    juce::int64 getPosition() override { return position; }
    // False beyond the end, as a file stream does.
    bool setPosition(juce::int64 newPosition) override;

private:
    bool fillAt(juce::int64 start);

    juce::InputStream& source;
    juce::HeapBlock<char> block;
    const int blockSize;
    juce::int64 blockStart = 0;
    int blockBytes = 0;
    juce::int64 position = 0;
};
