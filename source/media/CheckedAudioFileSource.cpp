#include "media/CheckedAudioFileSource.h"

#include "media/AudioFileGuard.h"

CheckedAudioFileSource::CheckedAudioFileSource(const juce::File& audioFile)
    : file(audioFile)
{
}

juce::InputStream* CheckedAudioFileSource::createInputStream()
{
    return AudioFileGuard::createCheckedStream(file).release();
}

juce::InputStream* CheckedAudioFileSource::createInputStreamFor(const juce::String&)
{
    // A sound file refers to no other file.
    return nullptr;
}

juce::int64 CheckedAudioFileSource::hashCode() const
{
    // As FileInputSource: the thumbnail cache recognises the file by its path.
    return file.hashCode64();
}
