#pragma once

#include <juce_core/juce_core.h>

// The folder under the user's application-data directory that holds data.xml, midi.map and
// ".config". Tests redirect it by pointing HOME / XDG_CONFIG_HOME at a temporary folder.
struct PluginFolder
{
    static juce::File getFile(const juce::String& fileName);
    static juce::File getSettingsStoreFile() { return getFile("data.xml"); }
    static juce::File getMidiMapFile() { return getFile("midi.map"); }
    static juce::File getConfigFile() { return getFile(".config"); }
};
