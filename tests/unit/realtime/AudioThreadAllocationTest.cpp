#include "ThreadCallCounter.h"
#include "support/EngineRig.h"
#include "support/ProcessorRig.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{
constexpr juce::int64 oneSecond = 44100;
} // namespace

class SteadyPlaybackAllocationTest : public ::testing::TestWithParam<int>
{
};

// A 44.1 kHz file at a 48 kHz host in a real-time run, crossing A-B loop jumps and carrying a MIDI
// message that matches no binding in every block.
TEST_P(SteadyPlaybackAllocationTest, AllocatesAndFreesNothingOnTheAudioThread)
{
    const auto blockSize = GetParam();
    EngineRig rig(blockSize, 48000.0, true);
    auto& entry = rig.addTrack(0, 2 * oneSecond);
    entry.setLoopStart(0.5f);
    entry.setLoopEnd(1.5f);
    rig.engine.getTransport().looping = true;
    rig.engine.getMidiMap().setMessageKey(TogglePlay, "90 3c 64");
    rig.engine.togglePlay();
    rig.waitForStreaming();
    rig.render();

    const auto midi = EngineRig::midi({juce::MidiMessage::controllerEvent(1, 7, 100)});
    auto& buffer = rig.buffer;
    const auto numBlocks = (int)(3 * 48000 / blockSize);

    long allocations = 0, deallocations = 0;
    for (int block = 0; block < numBlocks; ++block)
    {
        {
            const ThreadCallCounter counter;
            rig.engine.render(buffer, midi, rig.hostBlock());
            allocations += counter.get().allocations();
            deallocations += counter.get().releases();
        }
        // The loader reads ahead between host blocks; the test runs far faster than real time.
        rig.waitForStreaming();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(deallocations, 0);
    EXPECT_GT(buffer.getMagnitude(0, blockSize), 0.0f) << "the track must be playing";
    EXPECT_LT(rig.readPosition(), (juce::int64)(1.5 * oneSecond) + blockSize) << "the loop must have jumped";
}

INSTANTIATE_TEST_SUITE_P(BlockSizes, SteadyPlaybackAllocationTest, ::testing::Values(64, 512, 4096));

// A track change decided on the audio thread closes the playing source; in a real-time run it is
// handed to the message thread instead of being freed in the callback.
TEST(AudioThreadAllocation, RealtimeTrackChangeFreesNoSource)
{
    for (const bool realtime : {true, false})
    {
        SCOPED_TRACE(realtime ? "real-time" : "non-real-time");
        EngineRig rig(512, 48000.0, realtime);
        rig.addTrack(0, oneSecond);
        rig.addTrack(1, oneSecond);
        rig.engine.getMidiMap().setMessageKey(NextTrack, "b0 10 7f");
        rig.engine.getMidiMap().setMessageKey(TogglePlay, "90 3c 64");
        // Presses a block apart: the guard against a double press (tested on its own) is off.
        rig.engine.getShowSettings().goWindowMs = 0.0f;
        rig.engine.togglePlay();
        rig.waitForStreaming();
        rig.render();
        ASSERT_NE(rig.readPosition(), -1);

        // Pause and move on in one block, so that nothing is opened in it.
        auto midi = EngineRig::midi({juce::MidiMessage::noteOn(1, 60, (juce::uint8)100),
                                     juce::MidiMessage::controllerEvent(1, 16, 127)});
        long deallocations = 0;
        {
            const ThreadCallCounter counter;
            rig.engine.render(rig.buffer, midi, rig.hostBlock());
            deallocations = counter.get().releases();
        }
        EXPECT_EQ(rig.engine.getTransport().currentIndex.load(), 1);
        EXPECT_TRUE(rig.engine.getTransport().stopped.load());
        if (realtime)
        {
            EXPECT_EQ(deallocations, 0);
        }
        else
        {
            EXPECT_GT(deallocations, 0) << "a bounce frees at once (and shows that the counter sees it)";
        }

        rig.engine.getPlaylist().collectRetired();
    }
}

TEST(AudioThreadAllocation, LearningAMessageAllocatesNothing)
{
    EngineRig rig(512, 48000.0, true);
    rig.engine.getMidiMap().setLearning(true);
    rig.engine.getMidiMap().learn(ToggleLoop);
    auto midi = EngineRig::midi({juce::MidiMessage::controllerEvent(1, 16, 127)});

    long allocations = 0;
    {
        const ThreadCallCounter counter;
        rig.engine.render(rig.buffer, midi, rig.hostBlock());
        allocations = counter.get().allocations();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(rig.engine.getMidiMap().getMessageKey(ToggleLoop), "b0 10 7f");
}

// A controller's SysEx is longer than a juce::MidiMessage keeps inline: neither learning it nor
// matching it may build one on the audio thread.
TEST(AudioThreadAllocation, LearningAndMatchingALongSysExMakeNoForbiddenCall)
{
    EngineRig rig(512, 48000.0, true);
    std::vector<juce::uint8> sysEx(300);
    for (size_t i = 0; i < sysEx.size(); ++i)
        sysEx[i] = (juce::uint8)(i * 7 % 128);
    sysEx.front() = 0xf0;
    sysEx.back() = 0xf7;
    juce::MidiBuffer midi;
    midi.addEvent(sysEx.data(), (int)sysEx.size(), 0);

    rig.engine.getMidiMap().setLearning(true);
    rig.engine.getMidiMap().learn(ToggleLoop);
    ASSERT_FALSE(rig.engine.getTransport().looping.load()) << "arming LOOP in learn mode does not loop";
    ThreadCalls learning, matching;
    {
        const ThreadCallCounter counter;
        rig.engine.render(rig.buffer, midi, rig.hostBlock());
        learning = counter.get();
    }
    // Ending learn mode writes midi.map and publishes the learned key in a new table.
    rig.engine.getMidiMap().setLearning(false);
    {
        const ThreadCallCounter counter;
        rig.engine.render(rig.buffer, midi, rig.hostBlock());
        rig.engine.render(rig.buffer, midi, rig.hostBlock());
        rig.engine.render(rig.buffer, midi, rig.hostBlock());
        matching = counter.get();
    }
    EXPECT_EQ(learning.total(), 0);
    EXPECT_EQ(matching.total(), 0);
    EXPECT_EQ(rig.engine.getMidiMap().getMessageKey(ToggleLoop),
              juce::String::toHexString(sysEx.data(), (int)sysEx.size(), 1));
    EXPECT_TRUE(rig.engine.getTransport().looping.load()) << "three toggles leave loop mode on";
}

// MIDI's toggle of the current track's stop mark is carried out on the audio thread itself.
TEST(AudioThreadAllocation, TogglingAStopMarkFromMidiMakesNoForbiddenCall)
{
    EngineRig rig(512, 48000.0, true);
    auto& entry = rig.addTrack(0, oneSecond);
    rig.engine.getMidiMap().setMessageKey(ToggleStopMark, "b0 14 7f");
    rig.engine.togglePlay();
    rig.waitForStreaming();
    rig.render();
    const auto midi = EngineRig::midi({juce::MidiMessage::controllerEvent(1, 20, 127)});

    ThreadCalls calls;
    {
        const ThreadCallCounter counter;
        rig.engine.render(rig.buffer, midi, rig.hostBlock());
        calls = counter.get();
    }
    EXPECT_EQ(calls.total(), 0);
    EXPECT_TRUE(entry.hasStopMark());
}

// MIDI's jump to a hot cue, and its setting of the segue and the intro end at the play position,
// are carried out on the audio thread after the block, and the jump is taken at the next one.
TEST(AudioThreadAllocation, HotCueJumpsAndPointSetsFromMidiMakeNoForbiddenCall)
{
    EngineRig rig(512, 48000.0, true);
    auto& entry = rig.addTrack(0, oneSecond);
    entry.setHotCue(4, 0.75f);
    auto& map = rig.engine.getMidiMap();
    map.setMessageKey(JumpToHotCue4, "b0 15 7f");
    map.setMessageKey(SetSegueAtPosition, "b0 16 7f");
    map.setMessageKey(SetIntroAtPosition, "b0 17 7f");
    rig.engine.togglePlay();
    rig.waitForStreaming();
    rig.render();
    const auto midi = EngineRig::midi({juce::MidiMessage::controllerEvent(1, 22, 127),
                                       juce::MidiMessage::controllerEvent(1, 23, 127),
                                       juce::MidiMessage::controllerEvent(1, 21, 127)});

    ThreadCalls calls;
    {
        const ThreadCallCounter counter;
        rig.engine.render(rig.buffer, midi, rig.hostBlock());
        rig.engine.render(rig.buffer, {}, rig.hostBlock());
        calls = counter.get();
    }
    EXPECT_EQ(calls.total(), 0);
    // Set where the block with the messages left the track, before the jump.
    EXPECT_TRUE(OptionalPoint::isSet(entry.getSegue()));
    EXPECT_LT(entry.getSegue(), 0.1f);
    EXPECT_EQ(entry.getIntro(), entry.getSegue());
    // Taken by the second block, which played on from the hot cue.
    EXPECT_GT(entry.getPosition(), 0.75f);
    EXPECT_LT(entry.getPosition(), 0.8f);
}

// MIDI feedback goes into the host's MidiBuffer, whose space the wrappers reserve when they prepare:
// clearing what came in and adding the block's feedback allocates nothing, whatever lights change.
TEST(AudioThreadAllocation, MidiFeedbackIntoTheHostsReservedBufferMakesNoForbiddenCall)
{
    ProcessorRig rig(512, 48000.0, true);
    rig.addTrack(0, oneSecond);
    rig.engine.getShowSettings().goWindowMs = 0.0f;
    auto& map = rig.engine.getMidiMap();
    map.setMessageKey(TogglePlay, "b0 10 7f");
    map.setMessageKey(ToggleLoop, "90 3c 7f");
    map.setMessageKey(ToggleStopMark, "b0 12 7f");
    rig.engine.getMidiFeedback().setEnabled(true);
    rig.waitForStreaming();
    juce::AudioBuffer<float> audio(2, 512);
    juce::MidiBuffer hostMidi;
    hostMidi.ensureSize(2048);
    // Every block toggles all three lights.
    const auto midi = EngineRig::midi({juce::MidiMessage::controllerEvent(1, 16, 127),
                                       juce::MidiMessage::noteOn(1, 60, (juce::uint8)127),
                                       juce::MidiMessage::controllerEvent(1, 18, 127)});

    // What the host got back, byte by byte, kept in fixed storage while the calls are counted.
    std::array<juce::uint8, 64> sent{};
    size_t numSent = 0;
    ThreadCalls calls;
    {
        const ThreadCallCounter counter;
        for (int i = 0; i < 4; ++i)
        {
            hostMidi.clear();
            hostMidi.addEvents(midi, 0, -1, 0);
            rig.processor.processBlock(audio, hostMidi);
            for (const auto metadata : hostMidi)
                for (int b = 0; b < metadata.numBytes && numSent < sent.size(); ++b)
                    sent[numSent++] = metadata.data[b];
        }
        calls = counter.get();
    }
    EXPECT_EQ(calls.total(), 0);
    EXPECT_EQ(juce::String::toHexString(sent.data(), (int)numSent, 1),
              "b0 10 7f 90 3c 7f b0 12 7f b0 10 00 90 3c 00 b0 12 00 "
              "b0 10 7f 90 3c 7f b0 12 7f b0 10 00 90 3c 00 b0 12 00");
}
