#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// A stream made of a header held in memory followed by one region of another stream. The audio
// file guard uses it to show JUCE's readers a header it wrote itself in front of the sample bytes of
// the real file, so the readers never parse the file's own chunks.
//
// Threads: whoever owns it (a reader, used by one thread at a time).
class HeaderSplicedInputStream : public juce::InputStream
{
public:
    HeaderSplicedInputStream(juce::MemoryBlock header, std::unique_ptr<juce::InputStream> body,
                             juce::int64 bodyStart, juce::int64 bodyLength);

    juce::int64 getTotalLength() override;
    bool isExhausted() override;
    int read(void* destBuffer, int maxBytesToRead) override;
    juce::int64 getPosition() override;
    bool setPosition(juce::int64 newPosition) override;

private:
    const juce::MemoryBlock header;
    const std::unique_ptr<juce::InputStream> body;
    const juce::int64 bodyStart;
    const juce::int64 bodyLength;
    juce::int64 position = 0;
};
