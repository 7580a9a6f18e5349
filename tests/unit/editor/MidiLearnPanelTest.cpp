#include "editor/TransportPanel.h"
#include "support/ProcessorRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
juce::Button* findButton(juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
        if (auto* button = dynamic_cast<juce::Button*>(child);
            button != nullptr && button->getButtonText() == text)
            return button;
    ADD_FAILURE() << "no button " << text;
    return nullptr;
}
} // namespace

// The transport panel in learn mode: LOOP acts and arms binding 3; CUE jumps without touching the
// target, so the next message still becomes the LOOP binding.
TEST(MidiLearn, CueClickLeavesTheArmedTarget)
{
    ProcessorRig rig(512);
    // The jump's landing is checked sample by sample.
    rig.useHardCuts();
    auto& entry = rig.addTrack(0, 44100);
    entry.setCue(0.25f);
    rig.processor.getEngine().togglePlay();
    rig.renderBlocks(4);

    TransportPanel panel(rig.processor);
    panel.setCurrentEntry(&entry);
    auto* learnButton = findButton(panel, "LEARN");
    auto* loopButton = findButton(panel, "LOOP");
    auto* cueButton = findButton(panel, "CUE");
    ASSERT_TRUE(learnButton != nullptr && loopButton != nullptr && cueButton != nullptr);

    learnButton->setToggleState(true, juce::dontSendNotification);
    panel.buttonClicked(learnButton);
    ASSERT_TRUE(rig.processor.midiMap.isLearning());

    panel.buttonClicked(loopButton);
    EXPECT_TRUE(rig.processor.looping.load()) << "the click acts at once";
    EXPECT_EQ(rig.processor.midiMap.getLearnTarget(), ToggleLoop);

    panel.buttonClicked(cueButton);
    EXPECT_EQ(rig.processor.midiMap.getLearnTarget(), ToggleLoop);
    // CUE moved the play position; the resampler first puts out the few samples it had read ahead.
    const auto heard = rig.renderHeard();
    const auto atCue = (size_t)std::distance(
        heard.begin(), std::find(heard.begin(), heard.end(), PlayerRig::Heard{0, 11025}));
    EXPECT_LE(atCue, (size_t)PlayerRig::resamplerLookAhead);
    EXPECT_TRUE(isRun(heard, atCue, heard.size() - atCue, 0, 11025));

    rig.render(PlayerRig::midi({juce::MidiMessage::controllerEvent(1, 16, 127)}));
    EXPECT_EQ(rig.processor.midiMap.getMessageKey(ToggleLoop), "b0 10 7f");
    EXPECT_TRUE(rig.processor.looping.load());
}

// A message longer than a binding can hold leaves LEARN armed; the MIDI indicator says why until a
// message is learned.
TEST(MidiLearn, IndicatorTellsWhyAMessageTooLongWasNotLearned)
{
    ProcessorRig rig(512);
    TransportPanel panel(rig.processor);
    juce::Label* indicator = nullptr;
    for (auto* child : panel.getChildren())
        if (auto* label = dynamic_cast<juce::Label*>(child); label != nullptr && label->getText() == "MIDI")
            indicator = label;
    ASSERT_NE(indicator, nullptr);

    rig.processor.midiMap.setLearning(true);
    rig.processor.midiMap.learn(TogglePlay);
    std::vector<juce::uint8> sysEx(MidiLearnMap::maxKeyBytes + 1, 0x11);
    sysEx.front() = 0xf0;
    sysEx.back() = 0xf7;
    juce::MidiBuffer midi;
    midi.addEvent(sysEx.data(), (int)sysEx.size(), 0);
    rig.render(midi);
    panel.refresh();

    EXPECT_EQ(rig.processor.midiMap.getLearnTarget(), TogglePlay);
    EXPECT_EQ(indicator->getText(), "TOO LONG");
    EXPECT_TRUE(indicator->getTooltip().contains(juce::String(MidiLearnMap::maxKeyBytes + 1) + " bytes"))
        << indicator->getTooltip();

    rig.render(PlayerRig::midi({juce::MidiMessage::controllerEvent(1, 16, 127)}));
    panel.refresh();
    EXPECT_EQ(indicator->getText(), "MIDI");
    EXPECT_EQ(indicator->getTooltip(), "");
    EXPECT_EQ(rig.processor.midiMap.getMessageKey(TogglePlay), "b0 10 7f");
}
