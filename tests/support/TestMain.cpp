#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

// Every test process gets its own HOME and XDG_CONFIG_HOME, so the plug-in folder (data.xml,
// midi.map, .config) is a fresh temporary one and the real user's files are never touched. JUCE
// finds the application-data folder through HOME (~/.config), so both point into the sandbox.
int main(int argc, char** argv)
{
    // The process id keeps test processes that ctest starts at the same moment out of each other's
    // sandbox (getNonexistentChildFile alone can hand two of them the same name).
    const auto sandbox =
        juce::File::getSpecialLocation(juce::File::tempDirectory)
            .getNonexistentChildFile("reelbox-test-" + juce::String((int)getpid()) + "-", "", false);
    sandbox.getChildFile(".config").createDirectory();
    setenv("HOME", sandbox.getFullPathName().toRawUTF8(), 1);
    setenv("XDG_CONFIG_HOME", sandbox.getChildFile(".config").getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    sandbox.deleteRecursively();
    return result;
}
