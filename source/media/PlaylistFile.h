#pragma once

#include "media/TextPlaylistFile.h"

#include <juce_core/juce_core.h>

#include <vector>

// The playlist file: a UTF-8 XML document whose root "playlist" holds one element "file" per
// track, in playlist order, with the track's full path in "name" and, on a track after which
// playback stops, stop="1". The attribute is written only on marked tracks, so a list without marks
// has the bytes it always had; a reader that knows no marks reads the paths and passes over it. A
// name ending in .m3u, .m3u8 or .pls is read as that format instead (TextPlaylistFile), and one
// ending in .m3u8 is written as M3U8; those formats carry no marks (saving drops them, loading
// gives none).
//
// Threads: any; it touches nothing but the file and the arguments.
struct PlaylistFile
{
    // One track of the list.
    struct Item
    {
        juce::String path;
        // Playback stops after this track (see PlaylistEntry::hasStopMark).
        bool stopMark = false;

        bool operator==(const Item& other) const { return path == other.path && stopMark == other.stopMark; }
    };

    // Writes the items through a temporary file that then replaces the target, so a failed write
    // leaves an existing target as it was. Returns whether the write succeeded.
    static bool saveItems(const juce::File& file, const std::vector<Item>& items);
    // The same with paths alone: a list without marks.
    static bool save(const juce::File& file, const juce::StringArray& paths);

    // Reads the items in file order into `items` (which it clears first). Returns false, leaving
    // `items` empty, when the file cannot be read, does not parse, or its root is not exactly
    // "playlist". Children that are not "file" or have no non-empty "name" are skipped. A name
    // that is not an absolute path is taken relative to the playlist file's folder. Entries of an
    // M3U or PLS list that cannot be files (URLs) are left out and, given `skipped`, added to it.
    // `shouldStop`, polled as an M3U or PLS list is read, abandons it (false, nothing read).
    static bool loadItems(const juce::File& file, std::vector<Item>& items,
                          juce::StringArray* skipped = nullptr,
                          const TextPlaylistFile::StopCheck& shouldStop = {});
    // The same, keeping the paths alone.
    static bool load(const juce::File& file, juce::StringArray& paths, juce::StringArray* skipped = nullptr,
                     const TextPlaylistFile::StopCheck& shouldStop = {});
};
