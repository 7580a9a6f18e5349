#include "WindowTestSupport.h"

#include "EditorTestSupport.h"
#include "remote/OscRemote.h"
#include "support/OscTestTools.h"

#include <gtest/gtest.h>

#include <cmath>

// OSC beside ABOUT in the editor: its menu shows the remote's status and counts, its choices turn
// the remote on and off and move it, and the button is lit while it listens.
namespace
{
juce::StringArray menuTexts(const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        texts.add(it.getItem().text);
    return texts;
}

TEST(OscSettingsEditor, TheButtonTurnsTheRemoteOnAndShowsWhatItDoes)
{
    windowtest::EditorRig rig;
    auto& button = rig.editor->getOscButton();
    EXPECT_EQ(button.getButtonText(), "OSC");
    EXPECT_TRUE(button.isVisible());
    // Beside ABOUT, clear of it.
    const auto about = rig.editor->getCommandButton(ReelboxEditor::aboutCommand).getBounds();
    EXPECT_FALSE(button.getBounds().intersects(about));
    EXPECT_EQ(button.getY(), about.getY());
    EXPECT_FALSE(button.getToggleState());

    auto& remote = rig.processor.getOscRemote();
    auto settings = OscSettingsButton::settingsAfter(OscSettingsButton::toggleItem, remote.getSettings());
    ASSERT_TRUE(OscSettingsButton::takePort("0", settings) == false);
    settings.port = 0;
    remote.setSettings(settings);
    button.refresh();
    ASSERT_TRUE(remote.isListening()) << remote.getStatus();
    EXPECT_TRUE(button.getToggleState());

    osctest::UdpSender sender(remote.getPort());
    sender.send("junk", 4);
    ASSERT_TRUE(osctest::pumpMessagesUntil([&] { return remote.getCounters().malformed.load() == 1; }));
    const auto texts = menuTexts(OscSettingsButton::createMenu(remote));
    EXPECT_TRUE(texts.contains(remote.getStatus())) << texts.joinIntoString("\n");
    EXPECT_TRUE(texts.contains("Ignored: 1 malformed, 0 unknown address, 0 wrong arguments, 0 too fast"))
        << texts.joinIntoString("\n");

    remote.setSettings(OscSettingsButton::settingsAfter(OscSettingsButton::toggleItem, remote.getSettings()));
    button.refresh();
    EXPECT_FALSE(remote.isListening());
    EXPECT_FALSE(button.getToggleState());
}

// JUCE's standalone window has no place for settings of our own (its options menu and its Audio/MIDI
// dialog are closed to extension), but it shows the editor: the standalone's OSC settings are the
// editor's OSC button, with everything it offers in a host.
TEST(OscSettingsEditor, TheStandaloneCarriesTheSettingsInItsEditor)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Standalone);
    windowtest::EditorRig rig;
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    ASSERT_EQ(rig.processor.wrapperType, juce::AudioProcessor::wrapperType_Standalone);

    auto& button = rig.editor->getOscButton();
    EXPECT_TRUE(button.isVisible());
    EXPECT_TRUE(rig.editor->getLocalBounds().contains(button.getBounds()));

    auto& remote = rig.processor.getOscRemote();
    auto settings = OscSettingsButton::settingsAfter(OscSettingsButton::toggleItem, remote.getSettings());
    settings.port = 0;
    remote.setSettings(settings);
    ASSERT_TRUE(remote.isListening()) << remote.getStatus();
    osctest::UdpSender sender(remote.getPort());
    const auto loop = osctest::packet("/reelbox/loop");
    ASSERT_TRUE(sender.send(loop.data(), loop.size()));
    ASSERT_TRUE(osctest::pumpMessagesUntil([&] { return rig.processor.looping.load(); }));
    const auto texts = menuTexts(OscSettingsButton::createMenu(remote));
    EXPECT_TRUE(texts.contains(remote.getStatus())) << texts.joinIntoString("\n");
    EXPECT_TRUE(texts.contains("Ignored: 0 malformed, 0 unknown address, 0 wrong arguments, 0 too fast"))
        << texts.joinIntoString("\n");
}

// VOL shows the volume whoever set it: /reelbox/volume from a controller turns the knob at the
// editor's next refresh (its timer), and the knob does not write its whole-decibel step back.
TEST(OscSettingsEditor, VolumeSentByOscTurnsTheVolKnob)
{
    windowtest::EditorRig rig;
    auto& remote = rig.processor.getOscRemote();
    OscSettings settings;
    settings.enabled = true;
    settings.port = 0;
    remote.setSettings(settings);
    ASSERT_TRUE(remote.isListening()) << remote.getStatus();
    auto* knob =
        dynamic_cast<juce::Slider*>(editortest::findChildNamed(rig.editor->getTransportPanel(), "volSlider"));
    ASSERT_NE(knob, nullptr);
    EXPECT_DOUBLE_EQ(knob->getValue(), 0.0);

    osctest::UdpSender sender(remote.getPort());
    for (const auto decibels : {-12.0f, -6.4f})
    {
        const auto volume = osctest::packet("/reelbox/volume",
                                            [decibels](lo_message m) { lo_message_add_float(m, decibels); });
        ASSERT_TRUE(sender.send(volume.data(), volume.size()));
        const auto shown = std::round((double)decibels);
        ASSERT_TRUE(osctest::pumpMessagesUntil([&] { return knob->getValue() == shown; }))
            << decibels << " dB: the knob stays at " << knob->getValue();
        EXPECT_NEAR(rig.processor.outputGain.load(), juce::Decibels::decibelsToGain(decibels), 1.0e-6f);
    }
}

TEST(OscSettingsEditor, TypedPortsAndAddressesAreTakenOnlyWhenUsable)
{
    struct Case
    {
        const char* text;
        bool port;
        bool taken;
    };
    const Case cases[] = {
        {"9000", true, true},    {" 8001 ", true, true},      {"65535", true, true},
        {"0", true, false},      {"65536", true, false},      {"-1", true, false},
        {"90a", true, false},    {"", true, false},           {"0.0.0.0", false, true},
        {"::1", false, true},    {"10.1.2.3", false, true},   {"localhost", false, false},
        {"1.2.3", false, false}, {"256.1.1.1", false, false}, {"", false, false},
    };
    for (const auto& c : cases)
    {
        OscSettings settings;
        const auto taken = c.port ? OscSettingsButton::takePort(c.text, settings)
                                  : OscSettingsButton::takeAddress(c.text, settings);
        EXPECT_EQ(taken, c.taken) << c.text;
        EXPECT_EQ(taken, settings != OscSettings() || juce::String(c.text).trim() == "9000") << c.text;
    }
}
} // namespace
