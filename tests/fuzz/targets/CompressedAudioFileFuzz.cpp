#include "FuzzSandbox.h"
#include "FuzzTargets.h"

#include "support/EntryStream.h"

#include "engine/PlaylistEntry.h"
#include "media/AudioFileGuard.h"
#include "media/ReelboxFormats.h"

#include <cstring>

// Any file named like a FLAC file (the reader goes by the bytes, so it may turn out to be Ogg,
// Opus or MP3): the entry reads its tags and counts its length by decoding, then plays a few
// blocks; a reader of its own then checks that a seek gives what decoding from the start gives.
int fuzzCompressedAudioFile(const std::uint8_t* data, std::size_t size)
{
    fuzzsandbox::folder();
    static auto* formatManager = []
    {
        auto* manager = new juce::AudioFormatManager();
        ReelboxFormats::registerAll(*manager);
        return manager;
    }();

    const auto file = fuzzsandbox::writeInput("audio/input.flac", data, size);
    SettingsStore store;
    PlaylistEntry entry(PlaylistEntry::readFileInfo(file.getFullPathName(), *formatManager), &store);

    auto reader = AudioFileGuard::createCheckedReader(*formatManager, file);
    if ((reader != nullptr) != (entry.getLength() > 0.0f))
        fuzzsandbox::fail("the entry and the reader disagree on whether the file plays");

    EntryStream(entry, *formatManager, 48000.0f, 512).playBlocks(4, 512);

    if (reader == nullptr)
        return 0;

    // Small inputs decode to short files; a span near the end after reading from the start must be
    // what a fresh reader's seek finds there.
    const auto length = reader->lengthInSamples;
    const auto count = (int)juce::jmin((juce::int64)256, length);
    const auto start = length - count;
    juce::AudioBuffer<float> continuous((int)reader->numChannels, count);
    juce::AudioBuffer<float> scratch((int)reader->numChannels, 4096);
    for (juce::int64 position = 0; position < start; position += 4096)
        reader->read(&scratch, 0, (int)juce::jmin((juce::int64)4096, start - position), position, false,
                     false);
    reader->read(&continuous, 0, count, start, false, false);

    auto fresh = AudioFileGuard::createCheckedReader(*formatManager, file);
    if (fresh == nullptr || fresh->lengthInSamples != length)
        fuzzsandbox::fail("a second opening of the same file reads differently");
    juce::AudioBuffer<float> sought((int)fresh->numChannels, count);
    fresh->read(&sought, 0, count, start, false, false);
    for (int channel = 0; channel < continuous.getNumChannels(); ++channel)
        if (std::memcmp(continuous.getReadPointer(channel), sought.getReadPointer(channel),
                        sizeof(float) * (size_t)count) != 0)
            fuzzsandbox::fail("a seek reads other samples than decoding from the start");
    return 0;
}
