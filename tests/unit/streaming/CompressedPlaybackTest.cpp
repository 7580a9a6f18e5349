// FLAC and MP3 files played end to end: by the engine block by block as a host's offline bounce
// does, and by the built renderer. At the file's own rate the engine passes samples through
// unchanged, so what comes out must be exactly what libsndfile decodes from the file.
#include "media/CheckedAudioFileSource.h"
#include "media/ReelboxFormats.h"
#include "support/PlaylistTestSupport.h"
#include "support/SndfileFixtures.h"

#include <cmath>

namespace
{
constexpr double fileRate = 44100.0;
constexpr juce::int64 numFrames = 30011;

fixtures::SampleGenerator music()
{
    return [](int channel, juce::int64 index)
    {
        const auto t = (double)index / fileRate;
        return (float)(0.5 * std::sin(juce::MathConstants<double>::twoPi * (220.0 + 55.0 * channel) * t) *
                       (0.5 + 0.5 * std::sin(juce::MathConstants<double>::twoPi * 3.0 * t)));
    };
}

// The played frames from `start` on against the decode; a mono file is heard on both sides. The
// first differing frame, or -1.
int firstDifference(const juce::AudioBuffer<float>& played, juce::int64 start,
                    const juce::AudioBuffer<float>& decoded)
{
    for (int i = 0; i < decoded.getNumSamples(); ++i)
        for (int channel = 0; channel < 2; ++channel)
            if (played.getSample(channel, (int)start + i) !=
                decoded.getSample(juce::jmin(channel, decoded.getNumChannels() - 1), i))
                return i;
    return -1;
}

struct Track
{
    const char* name;
    int channels;
};
// Upper-case extensions too: the playlist accepts them, the reader goes by the bytes.
const Track tracks[] = {{"song.flac", 2}, {"SHOUT.MP3", 2}, {"mono.FLAC", 1}, {"mono.mp3", 1}};
} // namespace

class CompressedPlayback : public playlist_test::SandboxTest
{
protected:
    juce::File write(const Track& track)
    {
        const auto file = temp.file(track.name);
        EXPECT_TRUE(fixtures::writeCompressedFile(file, fileRate, track.channels, numFrames, music()));
        return file;
    }

    fixtures::TempFolder temp;
};

TEST_F(CompressedPlayback, EnginePlaysTheDecodedSamplesBlockByBlock)
{
    constexpr int block = 441;
    for (const auto& track : tracks)
    {
        SCOPED_TRACE(track.name);
        const auto file = write(track);
        const auto decoded = fixtures::decodeWithSndfile(file);
        ASSERT_EQ(decoded.getNumSamples(), numFrames);

        ReelboxEngine engine;
        engine.getPlaylist().addFile(file);
        ASSERT_EQ(engine.getPlaylist().size(), 1);
        EXPECT_FLOAT_EQ(engine.getPlaylist().get(0)->getLength(), (float)(numFrames / fileRate));

        // A host's offline bounce: prepared, but never under the real-time rules.
        engine.prepare(fileRate, block);
        const ReelboxEngine::HostBlock bounce{(float)fileRate, false, nullptr};
        engine.getTransport().stopped = false;

        const int numBlocks = (int)(numFrames / block) + 4;
        juce::AudioBuffer<float> played(2, numBlocks * block);
        juce::AudioBuffer<float> buffer(2, block);
        for (int i = 0; i < numBlocks; ++i)
        {
            buffer.clear();
            engine.render(buffer, {}, bounce);
            for (int channel = 0; channel < 2; ++channel)
                played.copyFrom(channel, i * block, buffer, channel, 0, block);
        }

        EXPECT_EQ(firstDifference(played, 0, decoded), -1);
        // The file's end is its end: silence after it.
        EXPECT_EQ(played.getMagnitude((int)numFrames, played.getNumSamples() - (int)numFrames), 0.0f);
    }
}

TEST_F(CompressedPlayback, RendererWritesTheDecodedSamples)
{
    for (const auto& track : tracks)
    {
        SCOPED_TRACE(track.name);
        const auto file = write(track);
        const auto decoded = fixtures::decodeWithSndfile(file);
        ASSERT_EQ(decoded.getNumSamples(), numFrames);

        const auto output = temp.file("out.wav");
        juce::ChildProcess renderer;
        ASSERT_TRUE(
            renderer.start(juce::StringArray{REELBOX_RENDER_EXE, file.getFullPathName(), "-o",
                                             output.getFullPathName(), "--rate", "44100", "--bits", "32"}));
        const auto log = renderer.readAllProcessOutput();
        ASSERT_TRUE(renderer.waitForProcessToFinish(60000));
        ASSERT_EQ(renderer.getExitCode(), 0u) << log;

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader(
            wav.createReaderFor(output.createInputStream().release(), true));
        ASSERT_NE(reader, nullptr);
        ASSERT_GE(reader->lengthInSamples, numFrames);
        juce::AudioBuffer<float> rendered(2, (int)reader->lengthInSamples);
        reader->read(&rendered, 0, rendered.getNumSamples(), 0, true, true);
        EXPECT_EQ(firstDifference(rendered, 0, decoded), -1);
    }
}

TEST_F(CompressedPlayback, ThumbnailStreamReadsTheWholeFile)
{
    // The waveform's formats and stream are the ones the editor uses.
    juce::AudioFormatManager thumbnailFormats;
    ReelboxFormats::registerAll(thumbnailFormats);
    for (const auto& track : tracks)
    {
        SCOPED_TRACE(track.name);
        const auto file = write(track);
        CheckedAudioFileSource source(file);
        std::unique_ptr<juce::AudioFormatReader> reader(
            thumbnailFormats.createReaderFor(std::unique_ptr<juce::InputStream>(source.createInputStream())));
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->lengthInSamples, numFrames);
    }
}
