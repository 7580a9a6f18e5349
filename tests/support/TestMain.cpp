#include "support/PluginSandbox.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// Every test process gets its own plug-in home, so the plug-in folder (data.xml, midi.map,
// .config) is a fresh temporary one and the real user's files are never touched.
int main(int argc, char** argv)
{
    const sandbox::ScopedPluginHome home("reelbox-test-");
    const juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
