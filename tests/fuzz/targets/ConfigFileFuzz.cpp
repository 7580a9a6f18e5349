#include "FuzzSandbox.h"
#include "FuzzTargets.h"

#include "common/PluginFolder.h"
#include "editor/ConfigFile.h"

// The editor's ".config" as found on disk.
int fuzzConfigFile(const std::uint8_t* data, std::size_t size)
{
    fuzzsandbox::folder();
    const auto file = PluginFolder::getConfigFile();
    file.getParentDirectory().createDirectory();
    if (!file.replaceWithData(data, size))
        fuzzsandbox::fail("cannot write the input file");

    const juce::String folder("/home/someone/music & more/<new>");
    {
        ConfigFile config("Reelbox");
        config.get("LastUsedPath");
        config.set("LastUsedPath", folder);
    }

    // The folder set while the editor was open is there the next time it opens.
    const ConfigFile reopened("Reelbox");
    if (reopened.get("LastUsedPath") != folder)
        fuzzsandbox::fail("a setting did not survive closing the editor");
    return 0;
}
