#include "common/PluginFolder.h"
#include "engine/ReelboxEngine.h"
#include "support/AudioFixtures.h"
#include "support/AudioThreadDriver.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

// Meant to run under ThreadSanitizer (-DREELBOX_SANITIZE=thread): an audio thread renders blocks
// without pause while this thread, standing in for the message thread, changes the playlist. Any
// unguarded sharing shows up as a sanitizer report; a freed entry or source used by the audio
// thread as a crash.
namespace
{
constexpr int blockSize = 256;
constexpr int iterations = 4000;
constexpr int maxEntries = 12;

std::vector<juce::File> writeTracks(const fixtures::TempFolder& temp)
{
    // Short tracks at several rates, so that the engine keeps opening, resampling, reaching the end
    // and advancing; plus two that never open.
    std::vector<juce::File> files{temp.file("a.wav"), temp.file("b.aiff"), temp.file("c.wav"),
                                  temp.file("d.bwf")};
    const double rates[] = {44100.0, 48000.0, 22050.0, 96000.0};
    for (size_t i = 0; i < files.size(); ++i)
        EXPECT_TRUE(fixtures::writeAudioFile(files[i], rates[i], 2, (juce::int64)(rates[i] * 0.05),
                                             fixtures::sine(440.0, rates[i]), 16));
    EXPECT_TRUE(fixtures::writeTags(files[0], "Title", "Artist"));

    const auto garbage = temp.file("garbage.wav");
    EXPECT_TRUE(garbage.replaceWithText("not audio"));
    files.push_back(garbage);
    files.push_back(temp.file("missing.aif"));
    return files;
}

class PlaylistStress : public ::testing::TestWithParam<bool>
{
};
} // namespace

TEST_P(PlaylistStress, AudioThreadSurvivesEveryPlaylistChange)
{
    const bool realtime = GetParam();
    fixtures::TempFolder temp;
    const auto files = writeTracks(temp);

    ReelboxEngine engine;
    // As a host prepares the plug-in before its first block, live or for an offline bounce.
    engine.prepare(44100.0, blockSize);
    const ReelboxEngine::HostBlock host{44100.0f, realtime, nullptr};
    engine.getGapSeconds().store(0.0f);
    // MIDI track changes reach the engine while the message thread may be moving the current index
    // with the list (the engine then defers them to its next block).
    AudioThreadDriver::mapTransportNotes(engine);

    AudioThreadDriver audioThread(engine, host, blockSize, {7, 11, 29});

    std::mt19937 random(20240607);
    auto pick = [&random](int low, int high)
    { return std::uniform_int_distribution<int>(low, high)(random); };
    auto currentEntry = [&engine]
    { return engine.getPlaylist().get(engine.getPlaylist().getCurrentIndex()); };

    for (int i = 0; i < iterations; ++i)
    {
        const auto n = engine.getPlaylist().size();
        switch (pick(0, 11))
        {
            case 0:
            case 1:
            case 2:
                engine.getPlaylist().addFile(files[(size_t)pick(0, (int)files.size() - 1)]);
                break;
            case 3:
                engine.getPlaylist().remove(pick(-1, n));
                break;
            case 4:
                if (pick(0, 9) == 0)
                    engine.getPlaylist().clear();
                break;
            case 5:
            case 6:
                engine.getPlaylist().select(pick(-2, n + 1));
                break;
            case 7:
                engine.getPlaylist().setEntryPosition(engine.getPlaylist().get(pick(0, n)),
                                                      (float)pick(0, 60) / 1000.0f);
                break;
            case 8:
                engine.performAction(JumpToCue, currentEntry());
                break;
            case 9:
                if (auto* entry = engine.getPlaylist().get(pick(0, n)))
                {
                    entry->setCue((float)pick(0, 40) / 1000.0f);
                    entry->setLoopStart((float)pick(0, 20) / 1000.0f);
                    entry->setLoopEnd((float)pick(0, 50) / 1000.0f);
                }
                break;
            case 10:
                engine.togglePlay();
                engine.toggleLoop();
                break;
            default:
                engine.getPlaylist().collectRetired();
                if (auto* entry = currentEntry())
                {
                    EXPECT_GE(entry->getPosition(), 0.0f);
                }
                break;
        }

        // Keep it playing most of the time, and the list short.
        if (i % 3 == 0)
            engine.getTransport().stopped = false;
        if (engine.getPlaylist().size() > maxEntries)
            engine.getPlaylist().remove(0);
    }

    audioThread.stop();
    EXPECT_GT(audioThread.getBlocksRendered(), 0);
    // MIDI track changes that met the message thread moving the index wait for the next block; a
    // host's next block comes at once, so it is rendered here, before the calm stretch, or two
    // PREVIOUS held back from the storm would stop the track chosen below.
    juce::AudioBuffer<float> buffer(2, blockSize);
    engine.render(buffer, {}, host);

    // Then a calm stretch: after every change above, a track the user adds and chooses plays. (An
    // audio thread that renders without pause and changes tracks every few blocks outruns any
    // loader, so the storm itself may well be silent; a host's thread keeps time, and here the
    // loader is given the time it would have had.)
    engine.getPlaylist().addFile(files.front());
    const auto chosen = engine.getPlaylist().size() - 1;
    // The file's points, stored by the storm's entries, would start it anywhere in its 50 ms.
    if (auto* entry = engine.getPlaylist().get(chosen))
    {
        entry->setCue(0.0f);
        entry->setLoopStart(0.0f);
        entry->setLoopEnd(0.0f);
    }
    engine.getPlaylist().select(chosen);
    engine.getTransport().stopped = false;
    ASSERT_TRUE(engine.waitForStreaming());
    int audibleBlocks = 0;
    for (int block = 0; block < 8; ++block)
    {
        engine.render(buffer, {}, host);
        if (buffer.getMagnitude(0, 0, blockSize) > 0.0f)
            ++audibleBlocks;
    }
    EXPECT_EQ(audibleBlocks, 8) << "the chosen track plays from its start";
    RecordProperty("blocksRendered", audioThread.getBlocksRendered());
    RecordProperty("audibleBlocks", audioThread.getAudibleBlocks());
}

INSTANTIATE_TEST_SUITE_P(RealtimeAndOffline, PlaylistStress, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info)
                         { return info.param ? "Realtime" : "Offline"; });
