#pragma once

#include <juce_core/juce_core.h>

// An audio file as an InputSource for JUCE's thumbnail, seen through the audio file guard: the
// thumbnail's reader gets the same checked header and true length as the playlist's readers, so a
// damaged file cannot crash or hang the thumbnail thread either.
//
// Threads: created on the message thread; its streams are read on the thumbnail's thread.
class CheckedAudioFileSource : public juce::InputSource
{
public:
    explicit CheckedAudioFileSource(const juce::File& file);

    // Null when the file cannot be opened or fails the guard's checks.
    juce::InputStream* createInputStream() override;
    juce::InputStream* createInputStreamFor(const juce::String& relatedItemPath) override;
    juce::int64 hashCode() const override;

private:
    const juce::File file;
};
