#include "OscCommandLineTools.h"

#include "common/StateChunk.h"
#include "plugin/ReelboxProcessor.h"

#include <gtest/gtest.h>

// The road a user takes: OSC turned on in a project, the project saved and opened again, and the
// reopened instance answering on its port; a project from before OSC opens with it off.
namespace
{
juce::MemoryBlock stateOf(ReelboxProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    return block;
}

TEST(OscProject, AReopenedProjectListensOnItsPortAgain)
{
    const auto port = osctest::freeUdpPort();
    juce::MemoryBlock saved;
    {
        ReelboxProcessor before;
        OscSettings settings;
        settings.enabled = true;
        settings.port = port;
        before.getOscRemote().setSettings(settings);
        ASSERT_TRUE(before.getOscRemote().isListening()) << before.getOscRemote().getStatus();
        saved = stateOf(before);
        EXPECT_TRUE(StateChunk::textOf(saved).contains("osc=\"1\" oscPort=\"" + juce::String(port) + "\""))
            << StateChunk::textOf(saved);
    }

    ReelboxProcessor reopened;
    EXPECT_FALSE(reopened.getOscRemote().isListening());
    reopened.setStateInformation(saved.getData(), (int)saved.getSize());
    ASSERT_TRUE(reopened.getOscRemote().isListening()) << reopened.getOscRemote().getStatus();
    EXPECT_EQ(reopened.getOscRemote().getPort(), port);
    ASSERT_TRUE(osctest::oscsend(port, {"/reelbox/loop"}));
    EXPECT_TRUE(osctest::pumpMessagesUntil([&] { return reopened.looping.load(); }));

    // A project saved before OSC existed turns it off again.
    const auto old = StateChunk::wrap(R"(<MYPLUGINSETTINGS><playlist/></MYPLUGINSETTINGS>)");
    reopened.setStateInformation(old.getData(), (int)old.getSize());
    EXPECT_FALSE(reopened.getOscRemote().isListening());
    EXPECT_EQ(reopened.getOscRemote().getStatus(), "off");
    EXPECT_FALSE(StateChunk::textOf(stateOf(reopened)).contains(" osc="));
}
} // namespace
