/*
 * Joins the user's application-data directory, two fixed folder names and the given file name.
 */
#include "common/PluginFolder.h"

juce::File PluginFolder::getFile(const juce::String& fileName)
{
    return juce::File(
        juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory).getFullPathName() +
        "/ZelvarLabs/" + "Reelbox" + "/" + fileName);
}
