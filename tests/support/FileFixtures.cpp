/*
 * Writes and reads files for tests: playlist XML, sorted folder listings and whole-file bytes.
 */
#include "support/FileFixtures.h"

namespace fixtures
{
juce::File writePlaylist(const juce::File& file, const juce::StringArray& paths)
{
    juce::XmlElement playlist("playlist");
    for (const auto& path : paths)
        playlist.createNewChildElement("file")->setAttribute("name", path);
    playlist.writeTo(file);
    return file;
}

juce::StringArray fileNamesIn(const juce::File& folder)
{
    juce::StringArray names;
    // Not recursive. The "*" wildcard with findFiles lists files only.
    for (const auto& entry : juce::RangedDirectoryIterator(folder, false, "*", juce::File::findFiles))
        names.add(entry.getFile().getFileName());
    // The false makes the sort case-sensitive.
    names.sort(false);
    return names;
}

juce::MemoryBlock bytesOf(const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData(bytes);
    return bytes;
}
} // namespace fixtures
