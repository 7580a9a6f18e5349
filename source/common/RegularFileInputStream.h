#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// A file opened for reading only once the opened descriptor is known to be a regular file. The
// open itself never blocks: a path swapped for a FIFO or a device after it was checked is refused,
// not waited on, and what was checked is what is read.
//
// Threads: one at a time, as any juce::InputStream.
class RegularFileInputStream : public juce::InputStream
{
public:
    // Null when the file cannot be opened or is not a regular file; `problem`, when given, then
    // holds why ("not found", "not a regular file", or the system's words).
    static std::unique_ptr<RegularFileInputStream> open(const juce::File& file,
                                                        juce::String* problem = nullptr);
    ~RegularFileInputStream() override;

    // The whole file when it is a regular file of at most maxBytes (read through the bound: it may
    // grow after its size was asked); false otherwise, with `bytes` then unspecified.
    static bool readAll(const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes);

    RegularFileInputStream(const RegularFileInputStream&) = delete;
    RegularFileInputStream& operator=(const RegularFileInputStream&) = delete;

    const juce::File& getFile() const { return file; }
    int getDescriptor() const { return descriptor; }

    juce::int64 getTotalLength() override;
    bool isExhausted() override;
    int read(void* destination, int maxBytes) override;
    juce::int64 getPosition() override { return position; }
    bool setPosition(juce::int64 newPosition) override;

private:
    RegularFileInputStream(const juce::File& file, int descriptor);

    const juce::File file;
    const int descriptor;
    juce::int64 position = 0;
};
