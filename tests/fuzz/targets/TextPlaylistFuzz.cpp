#include "FuzzSandbox.h"
#include "FuzzTargets.h"

#include "media/TextPlaylistFile.h"

namespace
{
const juce::File& listFolder()
{
    static const auto folder = []
    {
        auto lists = fuzzsandbox::folder().getChildFile("lists");
        lists.createDirectory();
        return lists;
    }();
    return folder;
}

// What every list gives: full paths, and skipped entries that are URLs.
void checkContents(const TextPlaylistFile::Contents& contents)
{
    for (const auto& path : contents.paths)
        if (!juce::File::isAbsolutePath(path))
            fuzzsandbox::fail("a list gave a path that is not absolute");
    for (const auto& entry : contents.skipped)
        if (!entry.contains("://"))
            fuzzsandbox::fail("a list skipped an entry that is no URL");
}

// The paths a list gave, saved as M3U8 and read back, are the same paths.
void checkSavedCopy(const juce::StringArray& paths)
{
    const auto copy = listFolder().getChildFile("copy.m3u8");
    if (!TextPlaylistFile::saveM3u8(copy, paths))
        fuzzsandbox::fail("the paths could not be saved as M3U8");
    TextPlaylistFile::Contents reloaded;
    if (!TextPlaylistFile::load(copy, reloaded) || reloaded.paths != paths || !reloaded.skipped.isEmpty())
        fuzzsandbox::fail("paths did not survive a save as M3U8 and a load");
}
} // namespace

// An M3U or M3U8 list that another player wrote: the first byte chooses the encoding.
int fuzzM3uPlaylist(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const auto text = TextPlaylistFile::decode(data + 1, size - 1, (data[0] & 1) != 0);
    TextPlaylistFile::Contents contents;
    TextPlaylistFile::parseM3u(text, listFolder(), contents);
    checkContents(contents);
    checkSavedCopy(contents.paths);
    return 0;
}

// A PLS list that another player wrote, read from its file as LOAD reads it.
int fuzzPlsPlaylist(const std::uint8_t* data, std::size_t size)
{
    const auto file = fuzzsandbox::writeInput("lists/list.pls", data, size);
    TextPlaylistFile::Contents contents;
    if (!TextPlaylistFile::load(file, contents))
    {
        if (!contents.paths.isEmpty() || !contents.skipped.isEmpty())
            fuzzsandbox::fail("a refused PLS list gave entries");
        return 0;
    }
    checkContents(contents);
    checkSavedCopy(contents.paths);
    return 0;
}
