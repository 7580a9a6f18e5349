// The transport's seams ramp instead of cutting, and each file's fades have their shape: tested on
// the rendered samples.
#include "support/EngineRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
constexpr double rate = EngineRig::fileRate;
constexpr int blockSize = 480;
constexpr float amplitude = 0.5f;
// 441 Hz: a period of exactly 100 file samples.
constexpr double toneHz = 441.0;

// The largest step between neighbouring samples of the tone itself.
double ownLargestStep()
{
    return 2.0 * amplitude * std::sin(juce::MathConstants<double>::pi * toneHz / rate);
}

// Where two equal-power parts overlap, their slopes add up to √2 times the tone's, and the ramp's own
// slope adds at most amplitude · π / rampFrames.
double largestAllowedStep()
{
    const auto rampFrames = std::round(0.005 * rate);
    return std::sqrt(2.0) * ownLargestStep() + amplitude * juce::MathConstants<double>::pi / rampFrames;
}

std::vector<float> leftChannel(EngineRig& rig, int numBlocks)
{
    std::vector<float> samples;
    for (int b = 0; b < numBlocks; ++b)
    {
        const auto& block = rig.render();
        samples.insert(samples.end(), block.getReadPointer(0),
                       block.getReadPointer(0) + block.getNumSamples());
    }
    return samples;
}

double largestStep(const std::vector<float>& samples)
{
    double largest = 0.0;
    for (size_t i = 1; i < samples.size(); ++i)
        largest = std::max(largest, (double)std::abs(samples[i] - samples[i - 1]));
    return largest;
}

PlaylistEntry& addTone(EngineRig& rig, int track, double seconds)
{
    const auto file = rig.folder.file("tone" + juce::String(track) + ".wav");
    EXPECT_TRUE(fixtures::writeAudioFile(file, rate, 2, (juce::int64)(seconds * rate),
                                         fixtures::sine(toneHz, rate, amplitude), 32));
    rig.engine.getPlaylist().addFile(file);
    return *rig.engine.getPlaylist().get(rig.engine.getPlaylist().size() - 1);
}

struct SeamCase
{
    const char* name;
    // Sets the playlist up; play starts after it.
    std::function<void(EngineRig&)> arrange;
    // Done after four blocks of play; returns the left channel of the blocks it rendered.
    std::function<std::vector<float>(EngineRig&)> act;
};

// The tone starts at its cue at a zero crossing (0.5 s); four blocks later it is near its trough,
// so that a hard cut there steps by nearly the amplitude.
const SeamCase seamCases[] = {
    {"pause", [](EngineRig&) {},
     [](EngineRig& rig)
     {
         rig.engine.togglePlay();
         return std::vector<float>{};
     }},
    {"resume", [](EngineRig&) {},
     [](EngineRig& rig)
     {
         rig.engine.togglePlay();
         const auto paused = leftChannel(rig, 2);
         rig.engine.togglePlay();
         return paused;
     }},
    {"F10 back to the cue", [](EngineRig&) {},
     [](EngineRig& rig)
     {
         rig.engine.performAction(JumpToCue, rig.currentEntry());
         return std::vector<float>{};
     }},
    {"hot cue from the editor",
     [](EngineRig& rig) { rig.engine.getPlaylist().get(0)->setHotCue(2, 1.000567f); },
     [](EngineRig& rig)
     {
         rig.engine.performAction(JumpToHotCue2);
         return std::vector<float>{};
     }},
    {"hot cue by MIDI",
     [](EngineRig& rig)
     {
         rig.engine.getPlaylist().get(0)->setHotCue(7, 1.000567f);
         rig.engine.getMidiMap().setMessageKey(JumpToHotCue7, "b0 15 7f");
     },
     [](EngineRig& rig)
     {
         const auto& block = rig.render(EngineRig::midi({juce::MidiMessage::controllerEvent(1, 21, 127)}));
         return std::vector<float>(block.getReadPointer(0), block.getReadPointer(0) + block.getNumSamples());
     }},
    {"drag to a crest", [](EngineRig&) {},
     [](EngineRig& rig)
     {
         rig.engine.getPlaylist().setEntryPosition(rig.currentEntry(), 1.000567f);
         return std::vector<float>{};
     }},
    {"A-B loop seam",
     [](EngineRig& rig)
     {
         auto* entry = rig.engine.getPlaylist().get(0);
         entry->setLoopStart(0.2f);
         entry->setLoopEnd(0.6f);
         rig.engine.getTransport().looping = true;
     },
     [](EngineRig&) { return std::vector<float>{}; }},
    {"next track chosen in the editor",
     [](EngineRig& rig) { addTone(rig, 1, 2.0).setCue(25.0f / (float)rate); },
     [](EngineRig& rig)
     {
         rig.engine.getPlaylist().select(1);
         return std::vector<float>{};
     }},
    {"next track by MIDI",
     [](EngineRig& rig)
     {
         addTone(rig, 1, 2.0).setCue(25.0f / (float)rate);
         rig.engine.getMidiMap().setMessageKey(NextTrack, "b0 10 7f");
     },
     [](EngineRig& rig)
     {
         const auto& block = rig.render(EngineRig::midi({juce::MidiMessage::controllerEvent(1, 16, 127)}));
         return std::vector<float>(block.getReadPointer(0), block.getReadPointer(0) + block.getNumSamples());
     }},
};

class SeamRampTest : public ::testing::TestWithParam<bool>
{
};
} // namespace

// Every action in the table, with the ramps (the default) and with hard cuts: the ramps keep every
// step within what the tone and the ramp's own slope allow; the hard cuts, which show that each
// case really jumps, do not.
TEST_P(SeamRampTest, NoStepLargerThanTheAudiosOwn)
{
    const bool hardCuts = GetParam();
    for (const auto& seamCase : seamCases)
    {
        SCOPED_TRACE(seamCase.name);
        EngineRig rig(blockSize);
        if (hardCuts)
            rig.useHardCuts();
        addTone(rig, 0, 2.0).setCue(0.5f);
        seamCase.arrange(rig);
        rig.engine.togglePlay();

        auto samples = leftChannel(rig, 4);
        // From the last sample before the action on (the first start from the cue is not a seam).
        samples.erase(samples.begin(), samples.end() - 1);
        const auto during = seamCase.act(rig);
        samples.insert(samples.end(), during.begin(), during.end());
        const auto after = leftChannel(rig, 80);
        samples.insert(samples.end(), after.begin(), after.end());

        if (hardCuts)
            EXPECT_GT(largestStep(samples), 0.2);
        else
            EXPECT_LE(largestStep(samples), largestAllowedStep());
    }
}

INSTANTIATE_TEST_SUITE_P(RampsAndHardCuts, SeamRampTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "hardCuts" : "ramps"; });

TEST(SeamRamp, PauseFadesOutWithinFiveMillisecondsAndResumeContinuesWhereItWasHeard)
{
    EngineRig rig(blockSize);
    auto& entry = addTone(rig, 0, 2.0);
    entry.setCue(0.5f);
    rig.engine.togglePlay();
    leftChannel(rig, 4);
    rig.engine.togglePlay();

    const auto paused = leftChannel(rig, 2);
    const auto rampFrames = (size_t)std::round(0.005 * rate);
    for (size_t i = rampFrames; i < paused.size(); ++i)
        ASSERT_EQ(paused[i], 0.0f) << "frame " << i;
    EXPECT_NE(paused[rampFrames / 4], 0.0f) << "the tone fades out rather than stopping";

    // Resumed at the frame heard last before the pause: after the ramp in, the tone goes on in phase
    // from 0.5 s + 4 blocks.
    rig.engine.togglePlay();
    const auto resumed = leftChannel(rig, 2);
    const auto firstFrame = (juce::int64)(0.5 * rate) + 4 * blockSize;
    for (size_t i = rampFrames; i < resumed.size(); ++i)
    {
        const auto expected = fixtures::sine(toneHz, rate, amplitude)(0, firstFrame + (juce::int64)i);
        ASSERT_NEAR(resumed[i], expected, 1.0e-6) << "frame " << i;
    }
}

//==================================================================================================
namespace
{
constexpr float level = 0.5f;

// A constant-level file, so that the output is the gain curve itself.
PlaylistEntry& addLevel(EngineRig& rig, double seconds)
{
    const auto file = rig.folder.file("level.wav");
    EXPECT_TRUE(fixtures::writeAudioFile(file, rate, 2, (juce::int64)(seconds * rate),
                                         fixtures::constant(level), 32));
    rig.engine.getPlaylist().addFile(file);
    return *rig.engine.getPlaylist().get(rig.engine.getPlaylist().size() - 1);
}

float equalPower(double progress)
{
    return level * (float)std::sin(progress * juce::MathConstants<double>::halfPi);
}
} // namespace

TEST(FileFades, FadeInRunsFromTheCueAndFadeOutEndsAtTheTracksEnd)
{
    EngineRig rig(blockSize);
    auto& entry = addLevel(rig, 2.0);
    entry.setCue(0.25f);
    entry.setFadeIn(0.5f);
    entry.setFadeOut(0.4f);
    rig.engine.togglePlay();

    // Output frame k plays file frame cue + k.
    const auto samples = leftChannel(rig, (int)(2.0 * rate) / blockSize);
    const auto cue = (size_t)(0.25 * rate);
    const auto fadeIn = (size_t)(0.5 * rate);
    const auto fadeOut = (size_t)(0.4 * rate);
    const auto end = (size_t)(2.0 * rate) - cue; // output frame of the file's end
    ASSERT_GT(samples.size(), end);

    struct Point
    {
        const char* name;
        size_t frame;
        float expected;
    };
    const Point points[] = {
        {"fade-in start", 0, 0.0f},
        {"fade-in quarter", fadeIn / 4, equalPower(0.25)},
        {"fade-in middle", fadeIn / 2, equalPower(0.5)},
        {"fade-in end", fadeIn, level},
        {"between the fades", end / 2, level},
        {"fade-out start", end - fadeOut, level},
        {"fade-out middle", end - fadeOut / 2, equalPower(0.5)},
        {"fade-out last frame", end - 1, equalPower(1.0 / (double)fadeOut)},
        {"after the end", end + 10, 0.0f},
    };
    for (const auto& point : points)
        EXPECT_NEAR(samples[point.frame], point.expected, 2.0e-5) << point.name;

    for (size_t i = 1; i <= fadeIn; ++i)
        ASSERT_GE(samples[i], samples[i - 1]) << "the fade-in rises at frame " << i;
    for (size_t i = end - fadeOut + 1; i < end; ++i)
        ASSERT_LE(samples[i], samples[i - 1]) << "the fade-out falls at frame " << i;
}

TEST(FileFades, SitOnTheFilesFramesAtAnotherHostRate)
{
    // 44.1 kHz file, 48 kHz host: the fade-in's middle lies 0.25 s of the file (12 000 host frames)
    // after the cue, whatever the rates.
    constexpr double hostRate = 48000.0;
    EngineRig rig(blockSize, hostRate);
    auto& entry = addLevel(rig, 2.0);
    entry.setFadeIn(0.5f);
    rig.engine.togglePlay();

    const auto samples = leftChannel(rig, (int)(1.0 * hostRate) / blockSize);
    EXPECT_NEAR(samples[(size_t)(0.25 * hostRate)], equalPower(0.5), 2.0e-3);
    EXPECT_NEAR(samples[(size_t)(0.125 * hostRate)], equalPower(0.25), 2.0e-3);
    EXPECT_NEAR(samples[(size_t)(0.75 * hostRate)], level, 2.0e-3);
}

TEST(FileFades, NeitherFadeAppliesAtAnABLoopSeam)
{
    EngineRig rig(blockSize);
    auto& entry = addLevel(rig, 2.0);
    entry.setFadeIn(0.5f);
    entry.setFadeOut(1.9f);
    entry.setLoopStart(0.2f);
    entry.setLoopEnd(0.3f);
    rig.engine.getTransport().looping = true;
    rig.engine.togglePlay();

    // Well past several seams: at full level except within the ramps around each seam.
    leftChannel(rig, 200);
    const auto samples = leftChannel(rig, 100);
    int atFullLevel = 0;
    for (const auto sample : samples)
        if (std::abs(sample - level) < 1.0e-6f)
            ++atFullLevel;
    EXPECT_GT(atFullLevel, (int)samples.size() * 9 / 10);
    for (const auto sample : samples)
        ASSERT_GT(sample, 0.25f) << "a seam dips by an equal-power ramp at most, never to silence";
}

TEST(FileFades, WithoutFadesATrackPlaysSampleForSample)
{
    EngineRig rig(512);
    rig.addTrack(0, 44100);
    rig.engine.togglePlay();
    const auto timeline = rig.renderBlocks(86);
    EXPECT_TRUE(isRun(timeline, 0, 86 * 512, 0, 0));
}

TEST(SeamRamp, TheEnginesOwnTrackChangeIsHard)
{
    // The engine's own track change (here the last track starting again after its end) is no user
    // action: every sample is a file sample, in order or starting again at the cue.
    EngineRig rig(512);
    rig.addTrack(0, 22050);
    rig.engine.getGapSeconds().store(0.0f);
    rig.engine.togglePlay();

    const auto timeline = rig.renderBlocks(100);
    int restarts = 0;
    for (size_t i = 1; i < timeline.size(); ++i)
    {
        ASSERT_EQ(timeline[i].track, 0) << "frame " << i;
        if (timeline[i].index == 0)
            ++restarts;
        else
            ASSERT_EQ(timeline[i].index, timeline[i - 1].index + 1) << "frame " << i;
    }
    EXPECT_GE(restarts, 2);
}
