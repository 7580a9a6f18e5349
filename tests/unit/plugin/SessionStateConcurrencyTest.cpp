#include "common/StateChunk.h"
#include "plugin/ReelboxProcessor.h"
#include "support/AudioFixtures.h"
#include "support/AudioThreadDriver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// Meant to run under ThreadSanitizer: a host restores projects on a thread of its own (as hosts do
// on undo) and saves them, while the audio thread plays and this thread, standing in for the
// message thread, applies the restores and edits the list.
namespace
{
juce::MemoryBlock chunkFor(const std::vector<juce::File>& files, int current)
{
    juce::String text = "<MYPLUGINSETTINGS uiWidth=\"800\" uiHeight=\"500\" gain=\"1\" delay=\"0\">"
                        "<playlist current=\"" +
                        juce::String(current) + "\">";
    for (const auto& file : files)
        text += "<file name=\"" + file.getFullPathName() + "\" cue=\"0.01\" p1=\"0\" p2=\"0\"/>";
    text += "</playlist></MYPLUGINSETTINGS>";
    return StateChunk::wrap(text);
}
} // namespace

TEST(SessionStateConcurrency, RestoreDuringPlaybackFromAnotherThread)
{
    fixtures::TempFolder temp;
    std::vector<juce::File> files;
    for (int i = 0; i < 6; ++i)
    {
        files.push_back(temp.file("t" + juce::String(i) + (i % 2 == 0 ? ".wav" : ".aiff")));
        ASSERT_TRUE(fixtures::writeAudioFile(files.back(), i % 3 == 0 ? 48000.0 : 44100.0, 2, 2400,
                                             fixtures::sine(330.0, 44100.0), 16));
    }
    files.push_back(temp.file("missing.wav"));
    const std::vector<juce::File> shortList(files.begin(), files.begin() + 3);
    const auto longChunk = chunkFor(files, 2);
    const auto shortChunk = chunkFor(shortList, 1);

    constexpr int blockSize = 256;
    ReelboxProcessor processor;
    processor.setRateAndBufferSizeDetails(44100.0, blockSize);
    processor.prepareToPlay(44100.0, blockSize);
    AudioThreadDriver audioThread(processor, blockSize, {5, 13, 1000000, 4});

    std::atomic<bool> hostDone{false};
    std::atomic<bool> messageStopped{false};
    std::atomic<int> badSaves{0};
    std::thread host(
        [&]
        {
            for (int i = 0; i < 400; ++i)
            {
                const auto& chunk = i % 2 == 0 ? longChunk : shortChunk;
                processor.setStateInformation(chunk.getData(), (int)chunk.getSize());
                juce::MemoryBlock saved;
                processor.getStateInformation(saved);
                // Whatever moment it is saved at, the chunk holds one of the two lists whole.
                const auto text = juce::String::fromUTF8(static_cast<const char*>(saved.getData()) + 8,
                                                         (int)saved.getSize() - 9);
                const auto numFiles = text.length() - text.replace("<file ", "<fil ").length();
                if (!text.startsWith("<MYPLUGINSETTINGS") || !text.contains(files[0].getFullPathName()) ||
                    (numFiles != (int)files.size() && numFiles != (int)shortList.size()))
                    ++badSaves;
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
            // Ends on the long list, once the message thread has stopped editing: an edit after
            // the last restore was applied would rightly move the current track.
            hostDone = true;
            while (!messageStopped.load())
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            processor.setStateInformation(longChunk.getData(), (int)longChunk.getSize());
        });

    int applied = 0;
    while (!hostDone.load())
    {
        processor.stopped = false;
        if (processor.getEngine().waitForRestore(1))
            ++applied;
        if (auto* entry = processor.getEntry(0))
            entry->setCue(0.02f);
        if (processor.getNumEntries() > 1)
            processor.selectTrack(1);
        processor.getEngine().getPlaylist().collectRetired();
    }
    messageStopped = true;
    host.join();
    ASSERT_TRUE(processor.getEngine().waitForRestore());
    audioThread.stop();

    EXPECT_EQ(badSaves.load(), 0);
    ASSERT_EQ(processor.getNumEntries(), (int)files.size());
    for (size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(processor.getEntry((int)i)->getPath(), files[i].getFullPathName());
    EXPECT_EQ(processor.getCurrentIndex(), 2);
    EXPECT_GT(audioThread.getAudibleBlocks(), 0) << audioThread.getBlocksRendered() << " blocks rendered";
    RecordProperty("restoresApplied", applied);
}
