#pragma once

#include <juce_core/juce_core.h>

// Files as tests write and inspect them: playlists, folder listings, raw bytes.
namespace fixtures
{
// A playlist file naming the paths in order, as SAVE writes it. Returns the file.
juce::File writePlaylist(const juce::File& file, const juce::StringArray& paths);

// Every file name in the folder (hidden ones included, folders not), sorted.
juce::StringArray fileNamesIn(const juce::File& folder);

juce::MemoryBlock bytesOf(const juce::File& file);
} // namespace fixtures
