// Stop marks, FADE and the forgiving GO, tested on the rendered samples, offline and in real time.
#include "support/EngineRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double rate = EngineRig::fileRate;
constexpr juce::int64 oneSecond = (juce::int64)rate;
constexpr int blockSize = 512;

std::vector<float> renderLeft(EngineRig& rig, double seconds)
{
    std::vector<float> left;
    const auto blocks = (int)std::ceil(seconds * rate / rig.blockSize);
    for (int b = 0; b < blocks; ++b)
    {
        if (rig.realtime)
            rig.waitForStreaming();
        const auto& block = rig.render();
        left.insert(left.end(), block.getReadPointer(0), block.getReadPointer(0) + block.getNumSamples());
    }
    return left;
}

class ShowControlTest : public ::testing::TestWithParam<bool>
{
protected:
    EngineRig rig{blockSize, rate, GetParam()};

    void startPlaying()
    {
        if (rig.realtime)
            rig.waitForStreaming();
        rig.engine.togglePlay();
    }
};
} // namespace

// Track 0 carries a stop mark: it plays to its last sample, then silence, with track 1 current
// and ready; the next GO plays track 1 from its cue on the first frame. A crossfade does not cross
// the mark.
TEST_P(ShowControlTest, AMarkedTrackStopsOnItsLastSampleAndTheNextGoPlaysTheNextFromItsCue)
{
    rig.addTrack(0, oneSecond).setStopMark(true);
    rig.addTrack(1, oneSecond).setCue(0.25f);
    rig.engine.setCrossfadeSeconds(0.3f);
    startPlaying();

    const auto heard = [this](double seconds)
    {
        std::vector<EngineRig::Heard> timeline;
        for (int b = 0; b < (int)std::ceil(seconds * rate / blockSize); ++b)
        {
            if (rig.realtime)
                rig.waitForStreaming();
            const auto block = rig.renderHeard();
            timeline.insert(timeline.end(), block.begin(), block.end());
        }
        return timeline;
    };
    const auto first = heard(1.5);
    EXPECT_TRUE(isRun(first, 0, (size_t)oneSecond, 0, 0)) << "track 0 whole, never faded";
    for (size_t i = (size_t)oneSecond; i < first.size(); ++i)
        ASSERT_TRUE(first[i].isSilence()) << "silence after the mark, frame " << i;
    EXPECT_TRUE(rig.engine.getTransport().stopped.load());
    EXPECT_EQ(rig.engine.getTransport().currentIndex.load(), 1);

    startPlaying();
    const auto second = heard(0.5);
    EXPECT_TRUE(isRun(second, 0, second.size(), 1, (juce::int64)(0.25 * rate)))
        << "track 1 from its cue at once";
}

// FADE over 0.5 s from the middle of a constant track: the level falls smoothly to silence at
// exactly the set time, then playback stops with the next track current.
TEST_P(ShowControlTest, FadeReachesSilenceAtTheSetTimeWithoutAStepAndStops)
{
    const auto file = rig.folder.file("level.wav");
    ASSERT_TRUE(fixtures::writeAudioFile(file, rate, 2, 3 * oneSecond, fixtures::constant(0.5f), 32));
    rig.engine.getPlaylist().addFile(file);
    rig.addTrack(1, oneSecond);
    rig.engine.getShowSettings().fadeToStopSeconds = 0.5f;
    startPlaying();

    const auto before = renderLeft(rig, 0.5);
    ASSERT_EQ(before.back(), 0.5f);
    rig.engine.fadeOutAndStop();
    const auto fade = renderLeft(rig, 1.0);
    const auto fadeFrames = (size_t)(0.5 * rate);
    // The equal-power ramp's steepest step over 0.5 s at this level.
    const auto steepest = 0.5f * juce::MathConstants<float>::halfPi / (float)fadeFrames * 1.01f;
    float previous = before.back();
    for (size_t i = 0; i < fadeFrames; ++i)
    {
        ASSERT_LE(std::abs(fade[i] - previous), steepest) << "frame " << i << " of the fade";
        previous = fade[i];
    }
    EXPECT_GT(fade[fadeFrames - 200], 0.0f) << "not silent before its time";
    for (size_t i = fadeFrames; i < fade.size(); ++i)
        ASSERT_EQ(fade[i], 0.0f) << "silent from the set time on, frame " << i;
    EXPECT_TRUE(rig.engine.getTransport().stopped.load());
    EXPECT_EQ(rig.engine.getTransport().currentIndex.load(), 1);
}

// A second FADE during the fade stops within the seam's short ramp instead of the whole fade.
TEST_P(ShowControlTest, ASecondFadeDuringTheFadeStopsAtOnce)
{
    const auto file = rig.folder.file("level.wav");
    ASSERT_TRUE(fixtures::writeAudioFile(file, rate, 2, 3 * oneSecond, fixtures::constant(0.5f), 32));
    rig.engine.getPlaylist().addFile(file);
    rig.engine.getShowSettings().fadeToStopSeconds = 3.0f;
    startPlaying();
    renderLeft(rig, 0.2);
    rig.engine.fadeOutAndStop();
    renderLeft(rig, 0.2);
    rig.engine.fadeOutAndStop();
    const auto rest = renderLeft(rig, 0.1);
    const auto ramp = (size_t)(0.005 * rate) + 1;
    EXPECT_GT(rest.front(), 0.0f);
    for (size_t i = ramp; i < rest.size(); ++i)
        ASSERT_EQ(rest[i], 0.0f) << "frame " << i;
    EXPECT_TRUE(rig.engine.getTransport().stopped.load());
}

INSTANTIATE_TEST_SUITE_P(RunKinds, ShowControlTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "realtime" : "offline"; });

// A bounced GO (two MIDI presses of NEXT within the window) plays exactly as one press: the same
// samples; presses further apart, or with the guard off, are two.
TEST(ForgivingGo, ABouncedNextWithinTheWindowPlaysExactlyAsOnePress)
{
    struct Case
    {
        const char* name;
        float windowMs;
        int bounceFrame; // where the second press lands after the first, in frames
        int expectedTrack;
    };
    const Case cases[] = {
        {"one press", 250.0f, -1, 1},
        {"a bounce 100 ms later", 250.0f, (int)(0.1 * rate), 1},
        {"a bounce in the same block", 250.0f, 3, 1},
        {"a second press 300 ms later", 250.0f, (int)(0.3 * rate), 2},
        {"the guard off", 0.0f, (int)(0.1 * rate), 2},
    };
    std::vector<EngineRig::Heard> onePress;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EngineRig rig(blockSize);
        rig.useHardCuts();
        for (int t = 0; t < 3; ++t)
            rig.addTrack(t, 2 * oneSecond);
        rig.engine.getMidiMap().setMessageKey(NextTrack, "b0 10 7f");
        rig.engine.getShowSettings().goWindowMs = c.windowMs;
        rig.engine.togglePlay();
        rig.renderBlocks(4);

        const auto press = juce::MidiMessage::controllerEvent(1, 0x10, 0x7f);
        std::vector<EngineRig::Heard> timeline;
        for (int b = 0; b < 40; ++b)
        {
            juce::MidiBuffer midi;
            if (b == 0)
                midi.addEvent(press, 0);
            const auto offset = c.bounceFrame - b * blockSize;
            if (c.bounceFrame >= 0 && offset >= 0 && offset < blockSize)
                midi.addEvent(press, offset);
            const auto block = rig.renderHeard(midi);
            timeline.insert(timeline.end(), block.begin(), block.end());
        }
        EXPECT_EQ(rig.engine.getTransport().currentIndex.load(), c.expectedTrack);
        if (onePress.empty())
        {
            onePress = timeline;
        }
        else if (c.expectedTrack == 1)
        {
            EXPECT_EQ(timeline, onePress) << "the samples of one press";
        }
    }
}

// The editor's presses: a double click on PLAY leaves it playing.
TEST(ForgivingGo, ADoublePressOfPlayFromTheEditorIsOnePress)
{
    EngineRig rig(blockSize);
    rig.addTrack(0, oneSecond);
    rig.engine.performAction(TogglePlay);
    rig.engine.performAction(TogglePlay);
    EXPECT_FALSE(rig.engine.getTransport().stopped.load());
    rig.engine.getShowSettings().goWindowMs = 0.0f;
    rig.engine.performAction(TogglePlay);
    EXPECT_TRUE(rig.engine.getTransport().stopped.load()) << "with the guard off each press counts";
}

// An operator cues a track up by dragging it while it has not started: the next GO plays it from
// there, offline and in real time; a track nobody moved starts at its cue, and so does the moved
// one the time after.
TEST_P(ShowControlTest, ATrackCuedUpBeforeItStartsPlaysFromWhereItWasMoved)
{
    // Every sample decodes to the file sample it plays (no ramps at the track changes below).
    rig.useHardCuts();
    auto& entry = rig.addTrack(0, 2 * oneSecond);
    entry.setCue(0.25f);
    rig.addTrack(1, oneSecond).setCue(0.1f);
    rig.engine.getPlaylist().setEntryPosition(&entry, 1.5f);
    rig.engine.getPlaylist().setEntryPosition(rig.engine.getPlaylist().get(1), 0.1f);
    startPlaying();

    const auto heard = [this]
    {
        if (rig.realtime)
            rig.waitForStreaming();
        return rig.renderHeard();
    };
    EXPECT_TRUE(isRun(heard(), 0, blockSize, 0, (juce::int64)(1.5 * rate))) << "from the dragged position";

    // Back to it later, by NEXT and PREVIOUS: from its cue, the drag was used up.
    rig.engine.getPlaylist().select(1);
    heard();
    rig.engine.getPlaylist().select(0);
    EXPECT_TRUE(isRun(heard(), 0, blockSize, 0, (juce::int64)(0.25 * rate))) << "from the cue";
}
