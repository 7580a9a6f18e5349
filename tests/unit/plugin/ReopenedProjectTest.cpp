#include "common/PluginFolder.h"
#include "common/StateChunk.h"
#include "media/DecodedLengthCache.h"
#include "media/SettingsStore.h"
#include "plugin/ReelboxProcessor.h"
#include "support/AudioFixtures.h"
#include "support/PluginSandbox.h"
#include "support/SilentFlac.h"

#include <gtest/gtest.h>

#include <vector>

// A project reopened in a host, or the standalone reopened: the playlist comes back through the
// state chunk while data.xml holds what the user set on each file. What the store holds must come
// back with the entries (points, fades and the cached loudness), be heard, and be left as it was.
namespace
{
constexpr double rate = 44100.0;
constexpr int blockSize = 512;
constexpr float level = 0.5f;
constexpr float storedLufs = -31.25f;

juce::MemoryBlock chunkListing(const std::vector<juce::File>& files)
{
    juce::String xml = "<MYPLUGINSETTINGS><playlist current=\"0\">";
    for (const auto& file : files)
        xml << "<file name=\"" << file.getFullPathName() << "\" cue=\"0\" p1=\"0\" p2=\"0\"/>";
    xml << "</playlist></MYPLUGINSETTINGS>";
    return StateChunk::wrap(xml);
}

// The left channel of the whole first track, played from the start with no gap after it.
std::vector<float> playFirstTrack(ReelboxProcessor& processor, juce::int64 numSamples)
{
    std::vector<float> heard;
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    processor.getEngine().togglePlay();
    while ((juce::int64)heard.size() < numSamples)
    {
        buffer.clear();
        processor.processBlock(buffer, midi);
        for (int i = 0; i < blockSize; ++i)
            heard.push_back(buffer.getSample(0, i));
    }
    heard.resize((size_t)numSamples);
    return heard;
}
} // namespace

TEST(ReopenedProject, PlaysTheStoredFadesKeepsDataXmlAndMeasuresNothingAgain)
{
    ASSERT_TRUE(sandbox::resetPluginFolder());
    fixtures::TempFolder folder;
    const auto numSamples = (juce::int64)(rate * 3.0);
    const std::vector<juce::File> files{folder.file("first.wav"), folder.file("second.wav")};
    for (const auto& file : files)
        ASSERT_TRUE(fixtures::writeAudioFile(file, rate, 2, numSamples, fixtures::constant(level), 16));

    // What an earlier session stored: a one-second fade in and out on each file, and its loudness
    // (a value no measurement of these files gives, so that a second measurement shows).
    const auto dataFile = PluginFolder::getSettingsStoreFile();
    {
        SettingsStore store;
        store.load(dataFile);
        for (const auto& file : files)
        {
            const auto key = SettingsStore::keyForPath(file.getFullPathName());
            store.store(key, file.getFullPathName(), {0.0f, 0.0f, 0.0f, 1.0f, 1.0f});
            store.storeLoudness(
                key, file.getFullPathName(),
                {storedLufs, -6.0f, file.getSize(), file.getLastModificationTime().toMilliseconds()});
        }
        ASSERT_TRUE(store.save(dataFile));
    }
    juce::MemoryBlock storedBytes;
    ASSERT_TRUE(dataFile.loadFileAsData(storedBytes));

    {
        ReelboxProcessor processor;
        processor.setNonRealtime(true);
        processor.setRateAndBufferSizeDetails(rate, blockSize);
        const auto chunk = chunkListing(files);
        processor.setStateInformation(chunk.getData(), (int)chunk.getSize());
        ASSERT_TRUE(processor.getEngine().waitForRestore());
        ASSERT_EQ(processor.getNumEntries(), 2);

        for (int i = 0; i < 2; ++i)
        {
            EXPECT_FLOAT_EQ(processor.getEntry(i)->getLoudness(), storedLufs) << "from the cache, at once";
        }

        const auto heard = playFirstTrack(processor, numSamples);
        const auto at = [&](double seconds) { return heard[(size_t)(seconds * rate)]; };
        EXPECT_LT(std::abs(at(0.0)), 0.01f) << "the fade-in starts from silence";
        EXPECT_GT(at(0.5), 0.05f);
        EXPECT_LT(at(0.5), level - 0.05f) << "halfway through the fade-in";
        EXPECT_NEAR(at(1.5), level, 0.001f) << "full level between the fades";
        EXPECT_GT(at(2.5), 0.05f);
        EXPECT_LT(at(2.5), level - 0.05f) << "halfway through the fade-out";
        EXPECT_LT(std::abs(heard.back()), 0.01f) << "the fade-out ends in silence";

        // The analyzer has had its chance: the cached values stand.
        processor.getEngine().waitForLoudness();
        for (int i = 0; i < 2; ++i)
        {
            EXPECT_FLOAT_EQ(processor.getEntry(i)->getLoudness(), storedLufs) << "measured again";
        }
    }

    // The entries left with the processor and stored what they had: data.xml is as it was.
    juce::MemoryBlock bytesAfter;
    ASSERT_TRUE(dataFile.loadFileAsData(bytesAfter));
    EXPECT_EQ(bytesAfter.toString(), storedBytes.toString());
}

// A project whose list holds a long compressed file that nothing has counted yet, closed while the
// restore counts its frames: it closes within moments, not at the end of the count, and what was
// counted is kept nowhere as the file's length.
TEST(ReopenedProject, ClosedWhileALongFileIsCountedClosesAtOnce)
{
    ASSERT_TRUE(sandbox::resetPluginFolder());
    fixtures::TempFolder folder;
    // Eight hours in eight channels: some fifteen seconds of decoding.
    const auto hours = folder.file("hours.flac");
    ASSERT_TRUE(fixtures::writeSilentFlac(hours, 8, 8 * 3600.0));

    auto processor = std::make_unique<ReelboxProcessor>();
    const auto chunk = chunkListing({hours});
    processor->setStateInformation(chunk.getData(), (int)chunk.getSize());
    juce::Thread::sleep(200); // well into the count
    EXPECT_EQ(processor->getEngine().getNumRestoredEntriesRead(), 0);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    processor.reset();
    // Within moments on an idle machine; the margin is for a loaded one running sanitizers.
    EXPECT_LT(juce::Time::getMillisecondCounterHiRes() - start, 5000.0);

    EXPECT_EQ(DecodedLengthCache::shared().find(hours), std::nullopt);
    const auto dataFile = PluginFolder::getSettingsStoreFile();
    EXPECT_FALSE(dataFile.loadFileAsString().contains("hours.flac"));
}
