#pragma once

#include "common/PluginFolder.h"
#include "engine/FolderScanJob.h"
#include "engine/ReelboxEngine.h"
#include "media/PlaylistFile.h"
#include "support/AudioFixtures.h"
#include "support/PluginSandbox.h"

#include <gtest/gtest.h>

#include <vector>

// Helpers shared by the playlist tests: a clean plug-in folder per test (several tests may run in
// one process when the executable is started by hand) and small audio files in a temporary folder.
namespace playlist_test
{
inline juce::File dataFile()
{
    return PluginFolder::getSettingsStoreFile();
}

inline void writeDataXml(const juce::String& text)
{
    dataFile().getParentDirectory().createDirectory();
    ASSERT_TRUE(dataFile().replaceWithText(text));
}

inline std::unique_ptr<juce::XmlElement> readDataXml()
{
    return juce::XmlDocument(dataFile()).getDocumentElement();
}

// Exact-name search, so that a test sees which of several case variants was written.
inline const juce::XmlElement* childNamed(const juce::XmlElement& root, const juce::String& name)
{
    for (auto* child : root.getChildIterator())
        if (child->getTagName() == name)
            return child;
    return nullptr;
}

inline juce::StringArray fileNames(const ReelboxEngine& engine)
{
    const auto& playlist = engine.getPlaylist();
    juce::StringArray names;
    for (int i = 0; i < playlist.size(); ++i)
        names.add(juce::File(playlist.get(i)->getPath()).getFileName());
    return names;
}

// The entry at the current index, or null when the index points nowhere.
inline PlaylistEntry* currentEntry(const ReelboxEngine& engine)
{
    const auto& playlist = engine.getPlaylist();
    return playlist.get(playlist.getCurrentIndex());
}

// Loads a playlist file as the editor does: the list is parsed at once and its tracks are read by
// the engine's background scan, in the list's order, then appended with their stop marks. Returns
// false, adding nothing, when the file is not a playlist file.
inline bool loadPlaylist(ReelboxEngine& engine, const juce::File& file)
{
    std::vector<PlaylistFile::Item> listed;
    if (!PlaylistFile::loadItems(file, listed))
        return false;
    std::vector<FolderScanJob::Item> items;
    for (const auto& item : listed)
        items.push_back({juce::File(item.path), item.stopMark});
    auto& job = FolderScanJob::addItemsInBackground(engine, items);
    EXPECT_TRUE(job.waitForWorker(20000));
    job.appendReadEntries();
    return true;
}

// Plays numBlocks blocks of blockSize samples at the host's rate, as an offline bounce does.
inline void renderBlocks(ReelboxEngine& engine, int numBlocks, int blockSize, double hostRate = 44100.0)
{
    juce::AudioBuffer<float> buffer(2, blockSize);
    const juce::MidiBuffer midi;
    for (int i = 0; i < numBlocks; ++i)
        engine.render(buffer, midi, {(float)hostRate, false, nullptr});
}

class SandboxTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(sandbox::resetPluginFolder()); }
    void TearDown() override { ASSERT_TRUE(sandbox::resetPluginFolder()); }

    // A short 44.1 kHz stereo WAV (or AIFF, by extension) in the temporary folder.
    juce::File audioFile(const juce::String& name, double sampleRate = 44100.0, double seconds = 0.25)
    {
        const auto file = temp.file(name);
        EXPECT_TRUE(fixtures::writeAudioFile(file, sampleRate, 2, (juce::int64)(sampleRate * seconds),
                                             fixtures::ramp(), 16))
            << name;
        return file;
    }

    fixtures::TempFolder temp;
};
} // namespace playlist_test
