#pragma once

#include "common/PluginFolder.h"
#include "plugin/ReelboxProcessor.h"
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

inline juce::StringArray fileNames(const ReelboxProcessor& processor)
{
    juce::StringArray names;
    for (int i = 0; i < processor.getNumEntries(); ++i)
        names.add(juce::File(processor.getEntry(i)->getPath()).getFileName());
    return names;
}

// Plays numBlocks blocks of blockSize samples (the processor's rate must be set).
inline void renderBlocks(ReelboxProcessor& processor, int numBlocks, int blockSize)
{
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    for (int i = 0; i < numBlocks; ++i)
        processor.processBlock(buffer, midi);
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
