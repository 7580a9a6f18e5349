// The built renderer playing lossy files from a stored cue far into them: what it writes from the
// cue is exactly what a decode of the file from its start gives there, for the seek that now
// starts near the cue instead of at the file's start.
#include "RendererProcess.h"
#include "common/FrameIndex.h"
#include "common/PluginFolder.h"
#include "media/SettingsStore.h"
#include "support/AudioFixtures.h"
#include "support/SndfileFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using juce::int64;

// Both arguments after the rate go to the fixture unchanged; only the rate differs between cases.
fixtures::SampleGenerator music(double rate)
{
    return fixtures::musicLike(rate, 150.0, 90.0);
}

// Each case writes a 40 s lossy file, stores a cue at 33.3 s for it and renders one second from
// there. The result must match, sample for sample, a sndfile decode of the whole file taken from
// the cue's frame on, e.g. about 1.47 million frames into a 44.1 kHz file.
TEST(RendererLossyCue, OneSecondFromADeepCueIsWhatADecodeFromTheStartGivesThere)
{
    const struct
    {
        const char* name;
        double rate;
        int channels;
    } cases[] = {
        {"deep.ogg", 44100.0, 2},
        {"deep.opus", 48000.0, 2},
        {"deep.mp3", 44100.0, 2},
        {"deep mono.mp3", 48000.0, 1},
    };
    constexpr double seconds = 40.0;
    constexpr float cue = 33.3f;
    fixtures::TempFolder temp;

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto file = temp.file(c.name);
        ASSERT_TRUE(fixtures::writeCompressedFile(file, c.rate, c.channels, (int64)(seconds * c.rate),
                                                  music(c.rate)));
        // Loads the stored settings before adding this file's cue and saves again, so the cues
        // stored by earlier cases stay in the file.
        SettingsStore store;
        store.load(PluginFolder::getSettingsStoreFile());
        store.store(SettingsStore::keyForPath(file.getFullPathName()), file.getFullPathName(),
                    {cue, 0.0f, 0.0f});
        ASSERT_TRUE(store.save(PluginFolder::getSettingsStoreFile()));

        const auto output = temp.file("out.wav");
        // The output rate is the file's own, so no resampling comes between the two decodes. 32
        // bits keeps float samples for an exact comparison, and one second of output means the
        // length equals the rate.
        const auto run = runRenderer({file.getFullPathName(), "-o", output.getFullPathName(), "--rate",
                                      juce::String((int)c.rate), "--bits", "32", "--max-duration", "1"});
        ASSERT_EQ(run.exitCode, 0) << run.output;

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader(
            wav.createReaderFor(output.createInputStream().release(), true));
        ASSERT_NE(reader, nullptr);
        ASSERT_EQ(reader->lengthInSamples, (int64)c.rate);
        // Two channels are always read back. For the mono case, jmin below compares both output
        // channels with the decode's only channel.
        juce::AudioBuffer<float> rendered(2, (int)reader->lengthInSamples);
        reader->read(&rendered, 0, rendered.getNumSamples(), 0, true, true);

        const auto decoded = fixtures::decodeWithSndfile(file);
        // The cue's frame is worked out by FrameIndex from the float seconds, the rate and the
        // decoded length. The same value is used as the offset into the full decode.
        const auto cueFrame =
            (int)FrameIndex::fromSeconds(cue, (float)c.rate, (int64)decoded.getNumSamples());
        // Ends as -1 when every frame matches; otherwise it holds the first frame that differs,
        // and both loops stop there.
        int differ = -1;
        for (int i = 0; i < rendered.getNumSamples() && differ < 0; ++i)
            for (int channel = 0; channel < 2; ++channel)
                if (rendered.getSample(channel, i) !=
                    decoded.getSample(juce::jmin(channel, c.channels - 1), cueFrame + i))
                    differ = i;
        EXPECT_EQ(differ, -1);
    }
}
} // namespace
