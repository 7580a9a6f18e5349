#include "common/StateChunk.h"
#include "support/ProcessorRig.h"

#include <gtest/gtest.h>

// MIDI feedback as a host sees it: the bytes processBlock leaves in the host's MidiBuffer, and the
// switch as the project stores it.
namespace
{
constexpr juce::int64 oneSecond = 44100;

class MidiFeedbackRig : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rig.addTrack(1, oneSecond);
        rig.addTrack(2, oneSecond);
        // PLAY pressed twice in quick succession below is meant.
        engine.getShowSettings().goWindowMs = 0.0f;
        // As the wrappers reserve it when they prepare.
        hostMidi.ensureSize(2048);
    }

    // One block through processBlock with `in` as the host's MIDI; what the host gets back as
    // "position: bytes", joined by " | ".
    // `channels`: 4 with the preview output.
    std::string block(const juce::MidiBuffer& in = {}, bool bypassed = false, int channels = 2)
    {
        hostMidi.clear();
        hostMidi.addEvents(in, 0, -1, 0);
        juce::AudioBuffer<float> audio(channels, rig.blockSize);
        if (bypassed)
            rig.processor.processBlockBypassed(audio, hostMidi);
        else
            rig.processor.processBlock(audio, hostMidi);
        juce::StringArray out;
        for (const auto metadata : hostMidi)
            out.add(juce::String(metadata.samplePosition) + ": " +
                    juce::String::toHexString(metadata.data, metadata.numBytes, 1));
        return out.joinIntoString(" | ").toStdString();
    }

    static juce::MidiBuffer cc(int number)
    {
        return PlayerRig::midi({juce::MidiMessage::controllerEvent(1, number, 127)});
    }

    ProcessorRig rig{512};
    ReelboxEngine& engine = rig.engine;
    MidiFeedback& feedback = engine.getMidiFeedback();
    juce::MidiBuffer hostMidi;
};
} // namespace

TEST_F(MidiFeedbackRig, LightsFollowPlayLoopAndTheStopMarkInOrderOnlyWhileOn)
{
    // PLAY learned the way a user learns it: LEARN, the button, the controller's button.
    auto& map = engine.getMidiMap();
    map.setLearning(true);
    engine.performAction(TogglePlay);
    map.learn(TogglePlay);
    EXPECT_EQ(block(cc(16)), "") << "feedback is off by default";
    map.setLearning(false);
    ASSERT_EQ(map.getMessageKey(TogglePlay), "b0 10 7f");
    map.setMessageKey(ToggleLoop, "91 3c 64");
    map.setMessageKey(ToggleStopMark, "b0 12 7f");
    // NEXT has no state: its binding never lights.
    map.setMessageKey(NextTrack, "b0 13 7f");

    EXPECT_EQ(block(cc(16)), "") << "incoming MIDI is not passed through while feedback is off";
    EXPECT_TRUE(engine.getTransport().stopped.load()) << "learning pressed PLAY once, MIDI a second time";

    feedback.setEnabled(true);
    EXPECT_EQ(block(), "0: b0 10 00 | 0: 91 3c 00 | 0: b0 12 00")
        << "the first block tells every bound light";
    EXPECT_EQ(block(), "");
    EXPECT_EQ(block(cc(16)), "0: b0 10 7f");
    engine.toggleLoop();
    EXPECT_EQ(block(), "0: 91 3c 7f");
    EXPECT_EQ(block(cc(18)), "0: b0 12 7f") << "the current track's stop mark";
    // Two changes in one block come in light order, whichever came first.
    engine.toggleLoop();
    EXPECT_EQ(block(cc(16)), "0: b0 10 00 | 0: 91 3c 00");
    EXPECT_EQ(block(cc(19)), "0: b0 12 00") << "NEXT: the light shows the unmarked track now current";

    feedback.setEnabled(false);
    EXPECT_EQ(block(cc(16)), "");
    EXPECT_FALSE(engine.getTransport().stopped.load());
    feedback.setEnabled(true);
    EXPECT_EQ(block(), "0: b0 10 7f | 0: 91 3c 00 | 0: b0 12 00") << "switched on again: every light afresh";
    EXPECT_EQ(block(cc(16), true), "") << "bypassed: nothing echoed";
}

TEST_F(MidiFeedbackRig, ThePreviewLightFollowsThePreviewOutput)
{
    engine.getMidiMap().setMessageKey(TogglePreview, "b0 14 7f");
    engine.getPreview().selectedEntryId = engine.getPlaylist().get(1)->getEntryId();
    feedback.setEnabled(true);
    EXPECT_EQ(block({}, false, 4), "0: b0 14 00");
    EXPECT_EQ(block(cc(20), false, 4), "0: b0 14 7f") << "MIDI's PREVIEW starts the selected row";
    EXPECT_EQ(block({}, false, 4), "");
    engine.stopPreview();
    EXPECT_EQ(block({}, false, 4), "0: b0 14 00");
}

// The switch travels with the project, written only while on: a project saved before it existed, or
// with it off, reads as off, and its chunk is written back as it was.
TEST(MidiFeedbackState, TheSwitchSurvivesTheProjectAndOldProjectsReadAsOff)
{
    const juce::String oldChunk =
        "<MYPLUGINSETTINGS uiWidth=\"800\" uiHeight=\"500\" gain=\"1\" delay=\"0.5\">"
        "<playlist current=\"-1\" volume=\"1\" looping=\"0\" quality=\"standard\" "
        "followHost=\"1\"/></MYPLUGINSETTINGS>";
    struct Case
    {
        const char* what;
        bool savedOn;
    };
    for (const auto c : {Case{"saved on", true}, Case{"saved off", false}})
    {
        ProcessorRig saved(512);
        saved.engine.getMidiFeedback().setEnabled(c.savedOn);
        juce::MemoryBlock chunk;
        saved.processor.getStateInformation(chunk);
        EXPECT_EQ(StateChunk::textOf(chunk).contains("midiFeedback=\"1\""), c.savedOn) << c.what;

        ProcessorRig reopened(512);
        reopened.engine.getMidiFeedback().setEnabled(!c.savedOn);
        reopened.processor.setStateInformation(chunk.getData(), (int)chunk.getSize());
        EXPECT_EQ(reopened.engine.getMidiFeedback().isEnabled(), c.savedOn) << c.what;

        // A project of the previous version, opened over an instance that has feedback on.
        const auto old = StateChunk::wrap(oldChunk);
        reopened.engine.getMidiFeedback().setEnabled(true);
        reopened.processor.setStateInformation(old.getData(), (int)old.getSize());
        ASSERT_TRUE(reopened.engine.waitForRestore());
        EXPECT_FALSE(reopened.engine.getMidiFeedback().isEnabled()) << c.what;
        EXPECT_EQ(reopened.processor.createStateXmlText(), oldChunk) << c.what;
    }
}
