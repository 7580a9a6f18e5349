#include "FuzzSandbox.h"
#include "FuzzTargets.h"

#include "support/EntryStream.h"

#include "engine/PlaylistEntry.h"
#include "media/AudioFileGuard.h"
#include "media/ReelboxFormats.h"

// Any file named like a sound file: the entry reads its tags (TagLib) and its length and rate
// (JUCE's reader behind our guard), then opens it for playback and plays a few resampled blocks.
int fuzzAudioFile(const std::uint8_t* data, std::size_t size)
{
    fuzzsandbox::folder();
    static auto* formatManager = []
    {
        auto* manager = new juce::AudioFormatManager();
        ReelboxFormats::registerAll(*manager);
        return manager;
    }();

    for (const char* name : {"audio/input.wav", "audio/input.aif"})
    {
        const auto file = fuzzsandbox::writeInput(name, data, size);
        SettingsStore store;
        PlaylistEntry entry(PlaylistEntry::readFileInfo(file.getFullPathName(), *formatManager), &store);

        // A length is never more than the file holds.
        juce::FileInputStream stream(file);
        const auto layout = AudioFileGuard::inspect(stream);
        if (entry.getLength() > 0.0f &&
            (!layout || (double)entry.getLength() > (double)layout->numFrames / layout->sampleRate * 1.0001))
            fuzzsandbox::fail("an entry is longer than its file");

        EntryStream(entry, *formatManager, 48000.0f, 512).playBlocks(4, 512);
    }
    return 0;
}
