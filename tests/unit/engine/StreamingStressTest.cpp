#include "common/PluginFolder.h"
#include "engine/ReelboxEngine.h"
#include "support/AudioFixtures.h"
#include "support/AudioThreadDriver.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

// Meant to run under ThreadSanitizer: a host-prepared (real-time) engine, so that the audio
// thread reads only what the track loader decodes, while this thread drags the play position to
// places nobody decoded, selects tracks far down the list, edits loop points and changes the list.
// The three threads share snapshots, entries, streams and blocks without locks on the audio side;
// a block or stream reused too early shows up as a sanitizer report or a crash.
namespace
{
constexpr int blockSize = 128;
constexpr int iterations = 3000;
constexpr int maxEntries = 10;

std::vector<juce::File> writeTracks(const fixtures::TempFolder& temp)
{
    std::vector<juce::File> files;
    const double rates[] = {44100.0, 48000.0, 22050.0, 96000.0, 44100.0};
    const double seconds[] = {0.3, 1.5, 0.2, 0.8, 2.5};
    for (size_t i = 0; i < std::size(rates); ++i)
    {
        files.push_back(temp.file("t" + juce::String((int)i) + (i == 3 ? ".aiff" : ".wav")));
        EXPECT_TRUE(fixtures::writeAudioFile(files.back(), rates[i], i == 2 ? 1 : 2,
                                             (juce::int64)(rates[i] * seconds[i]),
                                             fixtures::sine(330.0, rates[i]), 16));
    }
    const auto garbage = temp.file("garbage.wav");
    EXPECT_TRUE(garbage.replaceWithText("not audio"));
    files.push_back(garbage);
    files.push_back(temp.file("missing.wav"));
    return files;
}
} // namespace

TEST(StreamingStress, RealtimeAudioThreadAndLoaderSurviveDragsSelectionsAndEdits)
{
    fixtures::TempFolder temp;
    const auto files = writeTracks(temp);

    ReelboxEngine engine;
    // A live host: prepared, and every block under the real-time rules.
    engine.prepare(44100.0, blockSize);
    engine.getGapSeconds().store(0.0f);
    AudioThreadDriver::mapTransportNotes(engine);
    for (const auto& file : files)
        engine.getPlaylist().addFile(file);

    AudioThreadDriver audioThread(engine, {44100.0f, true, nullptr}, blockSize, {53, 89, 131, 4});

    std::mt19937 random(20240611);
    auto pick = [&random](int low, int high)
    { return std::uniform_int_distribution<int>(low, high)(random); };
    auto currentEntry = [&engine]
    { return engine.getPlaylist().get(engine.getPlaylist().getCurrentIndex()); };

    engine.getTransport().stopped = false;
    for (int i = 0; i < iterations; ++i)
    {
        const auto n = engine.getPlaylist().size();
        switch (pick(0, 9))
        {
            case 0:
                engine.getPlaylist().addFile(files[(size_t)pick(0, (int)files.size() - 1)]);
                break;
            case 1:
                engine.getPlaylist().remove(pick(-1, n));
                break;
            case 2:
                if (pick(0, 19) == 0)
                    engine.getPlaylist().clear();
                break;
            case 3:
                engine.getPlaylist().select(pick(0, n));
                break;
            case 4:
            case 5:
                // Anywhere in the file, mostly where nothing is decoded.
                if (auto* entry = currentEntry())
                    engine.getPlaylist().setEntryPosition(entry,
                                                          entry->getLength() * (float)pick(0, 100) / 100.0f);
                break;
            case 6:
                engine.performAction(JumpToCue, currentEntry());
                break;
            case 7:
                if (auto* entry = engine.getPlaylist().get(pick(0, n)))
                {
                    entry->setCue(entry->getLength() * (float)pick(0, 100) / 100.0f);
                    entry->setLoopStart(entry->getLength() * (float)pick(0, 50) / 100.0f);
                    entry->setLoopEnd(entry->getLength() * (float)pick(0, 100) / 100.0f);
                }
                break;
            case 8:
                engine.getTransport().outputGain = (float)pick(0, 4) / 4.0f;
                engine.togglePlay();
                break;
            default:
                engine.getPlaylist().collectRetired();
                if (auto* entry = currentEntry())
                {
                    EXPECT_GE(entry->getPosition(), -0.01f);
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                break;
        }

        if (i % 3 == 0)
            engine.getTransport().stopped = false;
        if (engine.getPlaylist().size() > maxEntries)
            engine.getPlaylist().remove(0);
        if (engine.getPlaylist().size() == 0)
            engine.getPlaylist().addFile(files[(size_t)pick(0, 4)]);
    }

    audioThread.stop();
    EXPECT_GT(audioThread.getAudibleBlocks(), 0) << audioThread.getBlocksRendered() << " blocks rendered";
    RecordProperty("blocksRendered", audioThread.getBlocksRendered());
    RecordProperty("audibleBlocks", audioThread.getAudibleBlocks());
}
