// Tracks at another rate than the host's, played through the engine in High and Very high
// quality (libsoxr runs), and at the host's own rate in every quality. The tracks are pure tones
// written as 32-bit float WAV files, so that every output sample can be compared with the tone the
// file holds at the exact time that sample stands for: that checks frequency, level, timing (the
// first sample after a start, a loop jump or a drag is the file's frame there) and the seams at once.
#include "common/FrameIndex.h"
#include "engine/ReelboxEngine.h"
#include "support/AudioFixtures.h"
#include "support/PluginSandbox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

// Names the quality in a failing case's parameters.
void PrintTo(ResamplingQuality quality, std::ostream* os)
{
    *os << toText(quality);
}

namespace
{
const double commonRates[] = {22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0};
constexpr double toneFrequency = 1000.0;
constexpr double toneLevel = 0.5; // -6 dBFS
// Far above what the linear interpolator reaches (about 1e-3 at 1 kHz) and far below what libsoxr
// leaves (about 1e-7): a sample one output frame off misses by 0.01 or more.
constexpr double tolerance = 1e-4;

double tone(double fileRate, double fileFrame)
{
    return toneLevel * std::sin(juce::MathConstants<double>::twoPi * toneFrequency * fileFrame / fileRate);
}

// An engine playing one track after another, block by block, as the processor plays it for a host
// (prepared only for a real-time run).
struct ToneRig
{
    ToneRig(double hostRateToUse, ResamplingQuality quality, bool realtimeRun, int blockSizeToUse = 480)
        : hostRate(hostRateToUse)
        , blockSize(blockSizeToUse)
        , realtime(realtimeRun)
        , buffer(2, blockSizeToUse)
    {
        engine.setResamplingQuality(quality);
        if (realtime)
            engine.prepare(hostRate, blockSize);
        engine.getGapSeconds().store(0.0f);
    }

    PlaylistEntry& addTone(const juce::String& name, double fileRate, double seconds)
    {
        const auto file = folder.file(name + ".wav");
        EXPECT_TRUE(fixtures::writeAudioFile(
            file, fileRate, 2, (juce::int64)(fileRate * seconds),
            [fileRate](int, juce::int64 index) { return (float)tone(fileRate, (double)index); }, 32));
        engine.getPlaylist().addFile(file);
        return *engine.getPlaylist().get(engine.getPlaylist().size() - 1);
    }

    // The left channel of one block; the right channel must carry the same samples.
    std::vector<float> renderBlock()
    {
        engine.render(buffer, {}, {(float)hostRate, realtime, nullptr});
        std::vector<float> left(buffer.getReadPointer(0), buffer.getReadPointer(0) + blockSize);
        EXPECT_EQ(0, std::memcmp(buffer.getReadPointer(0), buffer.getReadPointer(1),
                                 sizeof(float) * (size_t)blockSize));
        if (realtime)
        {
            EXPECT_TRUE(engine.waitForStreaming());
        }
        return left;
    }

    // The current track's next file frame as the engine published it, or -1.
    juce::int64 publishedFrame() const
    {
        const auto& playlist = engine.getPlaylist();
        const auto* entry = playlist.get(playlist.getCurrentIndex());
        return entry != nullptr && entry->getSource() != nullptr ? entry->getSource()->getNextReadPosition()
                                                                 : -1;
    }

    const double hostRate;
    const int blockSize;
    const bool realtime;
    const bool pluginFolderCleared = sandbox::resetPluginFolder();
    fixtures::TempFolder folder;
    ReelboxEngine engine;
    juce::AudioBuffer<float> buffer;
};

// Follows the file time that each output sample should stand for: it advances by fileRate/hostRate
// per sample and restarts wherever the engine moved (a published frame that is not where the
// previous block ended). Returns the largest difference between the block and the tone.
struct ToneTimeline
{
    double fileRate;
    double hostRate;
    double next = -1.0;
    int jumps = 0;

    double check(const std::vector<float>& block, juce::int64 published)
    {
        if (next < 0.0 || std::abs((double)published - next) > 1.5)
        {
            next = (double)published;
            ++jumps;
        }
        double worst = 0.0;
        const auto step = fileRate / hostRate;
        for (size_t i = 0; i < block.size(); ++i)
            worst = std::max(worst, std::abs(block[i] - tone(fileRate, next + (double)i * step)));
        next += (double)block.size() * step;
        return worst;
    }
};

juce::String nameOf(ResamplingQuality quality)
{
    return toText(quality);
}
} // namespace

//==================================================================================================
// Every pair of common rates, both ways: from the cue to the end the output is the file's tone at
// the host's rate, sample for sample, and the track lasts as long as the file.
TEST(Resampling, EveryRatePairPlaysTheToneOnTimeToTheEnd)
{
    constexpr double seconds = 0.5;
    constexpr float cue = 0.1f;
    for (const auto quality : {ResamplingQuality::high, ResamplingQuality::veryHigh})
        for (const auto fileRate : commonRates)
            for (const auto hostRate : commonRates)
            {
                if (fileRate == hostRate)
                    continue;
                SCOPED_TRACE(nameOf(quality) + " " + juce::String(fileRate) + " -> " +
                             juce::String(hostRate));
                ToneRig rig(hostRate, quality, false);
                rig.addTone("tone", fileRate, seconds).setCue(cue);
                // A gap after the track, before "next" restarts this last one at its cue.
                rig.engine.getGapSeconds().store(0.1f);
                const auto length = (juce::int64)(fileRate * seconds);
                const auto cueFrame = FrameIndex::fromSeconds(cue, (float)fileRate, length);
                rig.engine.getTransport().stopped = false;

                // The tone is cut off at both ends of the file; 15 ms keep clear of the ringing of
                // those cuts at the lowest rate.
                const auto step = fileRate / hostRate;
                const auto expectedFrames = (double)(length - cueFrame) / step;
                const auto margin = (size_t)(0.015 * hostRate);
                const auto gapEnd = (size_t)(expectedFrames + 0.08 * hostRate);
                std::vector<float> played;
                while (played.size() < gapEnd)
                {
                    const auto samples = rig.renderBlock();
                    played.insert(played.end(), samples.begin(), samples.end());
                }
                double worst = 0.0;
                for (size_t i = 0; i + margin < (size_t)expectedFrames; ++i)
                    worst = std::max(
                        worst, std::abs(played[i] - tone(fileRate, (double)cueFrame + (double)i * step)));
                EXPECT_LT(worst, tolerance);

                // Then the gap's silence: the track is not longer than the file.
                float after = 0.0f;
                for (auto i = (size_t)expectedFrames + margin; i < gapEnd; ++i)
                    after = std::max(after, std::abs(played[i]));
                EXPECT_LT(after, 1e-3f);
            }
}

// At the host's rate nothing is converted, in any quality: from the cue the output is the file, bit
// for bit, and with loop jumps every quality plays exactly what Standard plays.
TEST(Resampling, EqualRatesPassTheSamplesThroughUnchanged)
{
    for (const auto rate : {22050.0, 44100.0, 96000.0})
    {
        std::vector<float> standardOutput;
        for (const auto quality :
             {ResamplingQuality::standard, ResamplingQuality::high, ResamplingQuality::veryHigh})
        {
            SCOPED_TRACE(nameOf(quality) + " " + juce::String(rate));
            ToneRig rig(rate, quality, false, 512);
            auto& entry = rig.addTone("same", rate, 0.5);
            entry.setCue(0.05f);
            const auto cueFrame = FrameIndex::fromSeconds(0.05f, (float)rate, (juce::int64)(rate * 0.5));
            rig.engine.getTransport().stopped = false;

            std::vector<float> output;
            for (int block = 0; block < 40; ++block)
            {
                if (block == 10)
                {
                    entry.setLoopStart(0.1f);
                    entry.setLoopEnd(0.2f);
                    rig.engine.getTransport().looping = true;
                }
                const auto samples = rig.renderBlock();
                output.insert(output.end(), samples.begin(), samples.end());
            }

            int mismatches = 0;
            for (size_t i = 0; i < 10 * (size_t)rig.blockSize; ++i)
                if (output[i] != (float)tone(rate, (double)(cueFrame + (juce::int64)i)))
                    ++mismatches;
            EXPECT_EQ(mismatches, 0);
            if (quality == ResamplingQuality::standard)
                standardOutput = output;
            else
                EXPECT_EQ(0,
                          std::memcmp(output.data(), standardOutput.data(), sizeof(float) * output.size()));
        }
    }
}

//==================================================================================================
// Start at the cue, A-B loop jumps, a CUE press and (offline) a drag: the first sample after each is
// the file's frame there, and everything between follows on without a gap or a click. In a real-time
// run the loader makes the runs beforehand; offline the calling thread makes them.
using RatePair = std::pair<double, double>; // file, host
const RatePair jumpRates[] = {{44100.0, 48000.0}, {48000.0, 44100.0}, {44100.0, 96000.0}, {96000.0, 44100.0}};

class ResamplingJumps : public ::testing::TestWithParam<std::tuple<ResamplingQuality, bool, RatePair>>
{
};

TEST_P(ResamplingJumps, LandOnTheFileFrameAndJoinSeamlessly)
{
    const auto [quality, realtime, rates] = GetParam();
    const auto [fileRate, hostRate] = rates;
    ToneRig rig(hostRate, quality, realtime);
    // Where each jump lands, sample by sample: a seam ramp would blend the old audio into it.
    rig.engine.setSeamRampSeconds(0.0f);
    auto& entry = rig.addTone("loop", fileRate, 2.0);
    entry.setCue(0.123f);
    entry.setLoopStart(0.4f);
    entry.setLoopEnd(0.71f);
    const auto length = (juce::int64)(fileRate * 2.0);
    rig.engine.getTransport().looping = true;
    if (realtime)
    {
        rig.renderBlock();
        ASSERT_TRUE(rig.engine.waitForStreaming());
    }
    rig.engine.getTransport().stopped = false;

    ToneTimeline timeline{fileRate, hostRate};
    auto published = FrameIndex::fromSeconds(0.123f, (float)fileRate, length);
    for (int block = 0; block < 400; ++block)
    {
        if (block == 150)
            rig.engine.performAction(JumpToCue, &entry);
        if (block == 250 && !realtime)
            rig.engine.getPlaylist().setEntryPosition(&entry, 1.2345f);
        if (block == 150 || block == 250)
            published = rig.publishedFrame();

        const auto samples = rig.renderBlock();
        ASSERT_LT(timeline.check(samples, published), tolerance)
            << "block " << block << " from frame " << published;
        published = rig.publishedFrame();
    }
    // Start, a loop jump every 0.31 s of 0.4 s blocks... at least the start, three loops and the CUE.
    EXPECT_GE(timeline.jumps, 5);
}

std::string jumpCaseName(const ::testing::TestParamInfo<ResamplingJumps::ParamType>& info)
{
    const auto quality = std::get<0>(info.param);
    return (quality == ResamplingQuality::high ? std::string("High") : std::string("VeryHigh")) +
           (std::get<1>(info.param) ? "Realtime" : "Offline") +
           std::to_string((int)std::get<2>(info.param).first) + "to" +
           std::to_string((int)std::get<2>(info.param).second);
}

INSTANTIATE_TEST_SUITE_P(QualitiesRunsAndRates, ResamplingJumps,
                         ::testing::Combine(::testing::Values(ResamplingQuality::high,
                                                              ResamplingQuality::veryHigh),
                                            ::testing::Values(false, true), ::testing::ValuesIn(jumpRates)),
                         jumpCaseName);

//==================================================================================================
// Offline output depends on nothing but the playlist: two renders are bit-identical, whether the
// loader thread had made the runs beforehand or the calling thread makes them as it goes.
TEST(Resampling, OfflineRendersAreBitIdentical)
{
    const auto render = [](bool giveTheLoaderTime)
    {
        ToneRig rig(48000.0, ResamplingQuality::high, false, 512);
        auto& first = rig.addTone("first", 44100.0, 1.0);
        first.setLoopStart(0.2f);
        first.setLoopEnd(0.45f);
        rig.addTone("second", 96000.0, 0.6).setCue(0.05f);
        rig.engine.getTransport().stopped = false;
        rig.engine.getTransport().looping = true;

        std::vector<float> output;
        for (int block = 0; block < 300; ++block)
        {
            if (block == 100)
                rig.engine.getPlaylist().setEntryPosition(&first, 0.77f);
            if (block == 120)
                rig.engine.getTransport().looping = false;
            if (giveTheLoaderTime)
                rig.engine.waitForStreaming();
            const auto samples = rig.renderBlock();
            output.insert(output.end(), samples.begin(), samples.end());
        }
        return output;
    };

    const auto once = render(false);
    const auto again = render(false);
    const auto prepared = render(true);
    ASSERT_EQ(once.size(), again.size());
    EXPECT_EQ(0, std::memcmp(once.data(), again.data(), sizeof(float) * once.size()));
    ASSERT_EQ(once.size(), prepared.size());
    EXPECT_EQ(0, std::memcmp(once.data(), prepared.data(), sizeof(float) * once.size()));
}
