#include "FuzzSandbox.h"
#include "FuzzTargets.h"

#include "media/PlaylistFile.h"

// A playlist file that someone else wrote.
int fuzzPlaylistFile(const std::uint8_t* data, std::size_t size)
{
    const auto file = fuzzsandbox::writeInput("lists/list.xml", data, size);

    juce::StringArray paths;
    if (!PlaylistFile::load(file, paths))
    {
        if (!paths.isEmpty())
            fuzzsandbox::fail("a refused playlist file gave paths");
        return 0;
    }

    // The paths it gives are written and read back unchanged.
    const auto copy = fuzzsandbox::folder().getChildFile("lists/copy.xml");
    if (!PlaylistFile::save(copy, paths))
        fuzzsandbox::fail("the paths could not be saved");
    juce::StringArray reloaded;
    if (!PlaylistFile::load(copy, reloaded) || reloaded != paths)
        fuzzsandbox::fail("paths did not survive a save and a load");
    return 0;
}
