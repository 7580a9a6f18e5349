#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// A file written through a stream that a writer takes over (juce::AudioFormatWriter deletes the
// stream it is given, header and all, in its destructor), checked once the writer is done.
//
// juce::FileOutputStream buffers: its write() returns true while the disk is full, and the bytes
// that did not fit are dropped without a word when it flushes. Here every write's result, the
// stream's status after a flush to the disk, and the file's size against the furthest byte written
// are all checked, so a full disk is seen however the bytes went out.
//
// Threads: one at a time.
class CheckedFileOutput
{
public:
    // Opens (creates or truncates) the file.
    explicit CheckedFileOutput(const juce::File& file);
    ~CheckedFileOutput();

    bool openedOk() const;
    juce::Result getOpenStatus() const;

    // A stream into the file for a writer to own. It writes into this object's stream, so it must be
    // gone (the writer destroyed) before finish() and before this object.
    std::unique_ptr<juce::OutputStream> createStream();

    // Flushes everything to the disk and tells whether the file holds every byte written.
    juce::Result finish();

private:
    class Borrowed;

    juce::File file;
    juce::FileOutputStream out;
    juce::int64 end = 0;
    bool writeFailed = false;

    JUCE_DECLARE_NON_COPYABLE(CheckedFileOutput)
};
