#pragma once

#include <juce_core/juce_core.h>

// The editor's settings file ".config" in the plug-in's folder, beside data.xml: an element
// "config" whose string attributes remember the file choosers' folders ("LastUsedPath",
// "LastUsedFile", "LastUsedPlaylist"). Read once when constructed, written once when destroyed.
//
// Threads: message thread only (owned by the editor).
class ConfigFile
{
public:
    // <application data>/ZelvarLabs/<productName>/.config. A missing, empty or malformed file
    // leaves the settings empty.
    explicit ConfigFile(const juce::String& productName);
    // Writes the settings through a temporary file, so a failed write leaves the old file intact.
    // A failure is silent: the folders remembered meanwhile are lost.
    ~ConfigFile();

    // The attribute's value, or the empty string.
    juce::String get(const juce::String& name) const;
    // Adds or replaces the attribute; nothing reaches the disk before destruction.
    void set(const juce::String& name, const juce::String& value);

    const juce::File& getFile() const { return file; }
    const juce::XmlElement& getElement() const { return element; }

private:
    juce::XmlElement element{"config"};
    juce::File file;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ConfigFile)
};
