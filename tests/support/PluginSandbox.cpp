/*
 * Saves HOME and XDG_CONFIG_HOME, points both at a temporary folder, and puts them back when the
 * sandbox ends.
 */
#include "support/PluginSandbox.h"

#include "common/PluginFolder.h"

#include <cstdlib>
#include <unistd.h>

namespace sandbox
{
ScopedPluginHome::SavedVariable::SavedVariable(const char* variableName)
    : name(variableName)
{
    // The value is copied at once because a later setenv may overwrite the string getenv returned.
    const auto* current = std::getenv(name);
    wasSet = current != nullptr;
    value = wasSet ? current : "";
}

void ScopedPluginHome::SavedVariable::restore() const
{
    if (wasSet)
        setenv(name, value.c_str(), 1);
    else
        unsetenv(name);
}

// The saved variables are members, set up before this body runs, so they hold the values from
// before the change.
ScopedPluginHome::ScopedPluginHome(const juce::String& namePrefix)
    : folder(juce::File::getSpecialLocation(juce::File::tempDirectory)
                 .getNonexistentChildFile(namePrefix + juce::String((int)getpid()) + "-", "", false))
{
    folder.getChildFile(".config").createDirectory();
    setenv("HOME", folder.getFullPathName().toRawUTF8(), 1);
    setenv("XDG_CONFIG_HOME", folder.getChildFile(".config").getFullPathName().toRawUTF8(), 1);
}

ScopedPluginHome::~ScopedPluginHome()
{
    home.restore();
    configHome.restore();
    folder.deleteRecursively();
}

bool resetPluginFolder()
{
    const auto pluginFolder = PluginFolder::getSettingsStoreFile().getParentDirectory();
    if (!pluginFolder.isAChildOf(juce::File::getSpecialLocation(juce::File::tempDirectory)))
        return false;
    // A folder that is already gone counts as success.
    return pluginFolder.deleteRecursively();
}
} // namespace sandbox
