#include "media/ReelboxFormats.h"
#include "support/PlaylistTestSupport.h"

using namespace playlist_test;

namespace
{
class TrackLoading : public SandboxTest
{
protected:
    TrackLoading() { ReelboxFormats::registerAll(formats); }

    std::unique_ptr<PlaylistEntry> entryFor(const juce::File& file)
    {
        return std::make_unique<PlaylistEntry>(PlaylistEntry::readFileInfo(file.getFullPathName(), formats),
                                               &store);
    }

    static float peak(const juce::AudioBuffer<float>& buffer)
    {
        return buffer.getMagnitude(0, buffer.getNumSamples());
    }

    juce::AudioFormatManager formats;
    SettingsStore store;
};
} // namespace

TEST_F(TrackLoading, OneSecondOfOutputMovesOneSecondThroughTheFile)
{
    struct Case
    {
        const char* fileName;
        double fileRate;
        double hostRate;
    };
    const Case cases[] = {
        {"48k.wav", 48000.0, 44100.0},
        {"44k.aiff", 44100.0, 48000.0},
        {"96k.wav", 96000.0, 44100.0},
        {"22k.aif", 22050.0, 44100.0},
    };

    for (const auto& c : cases)
    {
        ReelboxEngine engine;
        engine.getPlaylist().addFile(audioFile(c.fileName, c.fileRate, 2.0));
        const int blockSize = (int)(c.hostRate / 100.0);
        engine.getTransport().stopped = false;

        renderBlocks(engine, 100, blockSize, c.hostRate);

        const auto* entry = engine.getPlaylist().get(0);
        ASSERT_NE(entry->getSource(), nullptr) << c.fileName;
        EXPECT_FLOAT_EQ(entry->getSource()->getFileSampleRate(), (float)c.fileRate);
        EXPECT_FLOAT_EQ(entry->getSource()->getOutputSampleRate(), (float)c.hostRate);
        // Counted in file samples at the file's rate; the resampler reads a few samples ahead.
        EXPECT_NEAR(entry->getPosition(), 1.0f, 0.0005f) << c.fileName;
        EXPECT_EQ(engine.getPlaylist().getCurrentIndex(), 0);
    }
}

TEST_F(TrackLoading, SameRateAdvancesByTheDeliveredSamples)
{
    ReelboxEngine engine;
    engine.getPlaylist().addFile(audioFile("same.wav", 44100.0, 1.0));
    engine.getTransport().stopped = false;

    renderBlocks(engine, 10, 512);

    const auto* source = engine.getPlaylist().get(0)->getSource();
    ASSERT_NE(source, nullptr);
    EXPECT_GE(source->getNextReadPosition(), 10 * 512);
    EXPECT_LE(source->getNextReadPosition(), 10 * 512 + 8);
    EXPECT_EQ(source->getTotalLength(), 44100);
}

TEST_F(TrackLoading, OpeningStartsAtTheCueTruncatedToAFileSample)
{
    struct Case
    {
        float cue;
        double fileRate;
        juce::int64 expectedSample;
    };
    const Case cases[] = {
        {12.5f, 44100.0, 551250},
        {0.99999f, 44100.0, 44099}, // 44099.56: truncated, not rounded
        {0.0f, 48000.0, 0},
    };

    // The engine opens the track in the first block and reads on from its start: the read position
    // after that block, less the one reached from a cue at 0, is where it started.
    struct FirstBlock
    {
        juce::int64 readPosition = -1; // -1: the track has already ended
        float peak = 0.0f;
    };
    const auto playFirstBlock = [](const juce::File& file, float cue)
    {
        // The host runs at another rate: only the file's rate counts for positions.
        ReelboxEngine engine;
        engine.getPlaylist().addFile(file);
        auto* entry = engine.getPlaylist().get(0);
        entry->setCue(cue);
        engine.togglePlay();
        juce::AudioBuffer<float> buffer(2, 256);
        engine.render(buffer, {}, {32000.0f, false, nullptr});
        FirstBlock result;
        if (const auto* source = entry->getSource())
            result.readPosition = source->getNextReadPosition();
        result.peak = peak(buffer);
        return result;
    };

    for (const auto& c : cases)
    {
        const auto file = audioFile("cue" + juce::String(c.fileRate) + ".wav", c.fileRate, 13.0);
        const auto fromStart = playFirstBlock(file, 0.0f).readPosition;
        ASSERT_GT(fromStart, 0) << c.cue;
        EXPECT_EQ(playFirstBlock(file, c.cue).readPosition - fromStart, c.expectedSample) << c.cue;
    }

    // A cue beyond the end is not moved into the file: the track starts there, so its first block
    // is silent and ends it.
    const auto beyondTheEnd = playFirstBlock(audioFile("short.wav", 22050.0, 13.0), 20.0f);
    EXPECT_EQ(beyondTheEnd.readPosition, -1);
    EXPECT_EQ(beyondTheEnd.peak, 0.0f);
}

TEST_F(TrackLoading, PlaybackOfACueAt12Point5StartsAtSample551250)
{
    ReelboxEngine engine;
    engine.getPlaylist().addFile(audioFile("long.wav", 44100.0, 13.0));
    engine.getPlaylist().get(0)->setCue(12.5f);
    engine.getTransport().stopped = false;

    renderBlocks(engine, 1, 441);

    const auto* source = engine.getPlaylist().get(0)->getSource();
    ASSERT_NE(source, nullptr);
    EXPECT_GE(source->getNextReadPosition(), 551250 + 441);
    EXPECT_LE(source->getNextReadPosition(), 551250 + 441 + 8);
}

TEST_F(TrackLoading, SetPositionMovesTheReadPositionInFileSamples)
{
    struct Case
    {
        float seconds;
        juce::int64 expectedSample;
    };
    // A time past the end lands on the end (the file has 96000 samples), one before the start on 0.
    const Case cases[] = {{0.5f, 24000}, {0.99999f, 47999}, {0.0f, 0}, {3.0f, 96000}, {-1.0f, 0}};

    ReelboxEngine engine;
    engine.getPlaylist().addFile(audioFile("move.wav", 48000.0, 2.0));
    auto* entry = engine.getPlaylist().get(0);

    // Without a source only the position changes.
    engine.getPlaylist().setEntryPosition(entry, 1.25f);
    EXPECT_FLOAT_EQ(entry->getPosition(), 1.25f);

    engine.getTransport().stopped = false;
    renderBlocks(engine, 1, 64);
    ASSERT_NE(entry->getSource(), nullptr);
    // The position set before it opened is where it starts (a user cued it up there).
    // (one block later; the read position runs a few samples ahead of what is heard)
    EXPECT_NEAR(entry->getPosition(), 1.25f + 64.0f / 48000.0f, 1.0e-3f);

    for (const auto& c : cases)
    {
        engine.getPlaylist().setEntryPosition(entry, c.seconds);
        EXPECT_EQ(entry->getSource()->getNextReadPosition(), c.expectedSample) << c.seconds;
        EXPECT_FLOAT_EQ(entry->getPosition(), (float)c.expectedSample / 48000.0f) << c.seconds;
    }

    entry->setCue(0.25f);
    engine.performAction(JumpToCue, entry);
    EXPECT_EQ(entry->getSource()->getNextReadPosition(), 12000);
}

TEST_F(TrackLoading, ReopenedTrackStartsAgainAtItsCue)
{
    ReelboxEngine engine;
    engine.getPlaylist().addFile(audioFile("a.wav", 44100.0, 1.0));
    engine.getPlaylist().addFile(audioFile("b.wav", 44100.0, 1.0));
    engine.getPlaylist().get(0)->setCue(0.5f);
    engine.getTransport().stopped = false;

    renderBlocks(engine, 20, 441);
    EXPECT_NEAR(engine.getPlaylist().get(0)->getPosition(), 0.7f, 0.001f);

    engine.getPlaylist().select(1);
    EXPECT_EQ(engine.getPlaylist().get(0)->getSource(), nullptr);
    engine.getPlaylist().select(0);
    renderBlocks(engine, 1, 441);
    EXPECT_NEAR(engine.getPlaylist().get(0)->getPosition(), 0.51f, 0.001f);
}

TEST_F(TrackLoading, CueBeyondTheEndPlaysSilence)
{
    struct Case
    {
        float cue;
        bool audible;
    };
    const Case cases[] = {{0.0f, true}, {0.5f, true}, {5.0f, false}};

    for (const auto& c : cases)
    {
        const auto file = temp.file("constant.wav");
        ASSERT_TRUE(fixtures::writeAudioFile(file, 44100.0, 2, 44100, fixtures::constant(0.5f), 16));

        ReelboxEngine engine;
        engine.getPlaylist().addFile(file);
        engine.getPlaylist().get(0)->setCue(c.cue);
        // A long gap keeps the end-of-track rule from closing the track before we listen.
        engine.getGapSeconds().store(10.0f);
        engine.getTransport().stopped = false;

        juce::AudioBuffer<float> buffer(2, 256);
        const ReelboxEngine::HostBlock bounce{44100.0f, false, nullptr};
        engine.render(buffer, {}, bounce); // the resampler's filter settles in the first block
        engine.render(buffer, {}, bounce);
        ASSERT_NE(engine.getPlaylist().get(0)->getSource(), nullptr);
        EXPECT_EQ(peak(buffer) > 0.4f, c.audible) << c.cue;
    }
}

TEST_F(TrackLoading, MissingFileIsRetriedAndPlaysOnceItAppears)
{
    ReelboxEngine engine;
    const auto file = audioFile("later.wav", 44100.0, 1.0);
    engine.getPlaylist().addFile(file);
    ASSERT_TRUE(file.deleteFile());
    engine.getTransport().stopped = false;

    renderBlocks(engine, 5, 128);
    EXPECT_EQ(engine.getPlaylist().get(0)->getSource(), nullptr);
    EXPECT_FALSE(engine.getTransport().stopped.load());

    audioFile("later.wav", 44100.0, 1.0);
    renderBlocks(engine, 1, 128);
    EXPECT_NE(engine.getPlaylist().get(0)->getSource(), nullptr);
}
