#pragma once

#include "media/TextPlaylistFile.h"

#include <juce_core/juce_core.h>

// The playlist file: a UTF-8 XML document whose root "playlist" holds one element "file" per
// track, in playlist order, with the track's full path in its only attribute, "name". A name
// ending in .m3u, .m3u8 or .pls is read as that format instead (TextPlaylistFile), and one ending
// in .m3u8 is written as M3U8.
//
// Threads: any; it touches nothing but the file and the arguments.
struct PlaylistFile
{
    // Writes the paths through a temporary file that then replaces the target, so a failed write
    // leaves an existing target as it was. Returns whether the write succeeded.
    static bool save(const juce::File& file, const juce::StringArray& paths);

    // Reads the paths in file order into `paths` (which it clears first). Returns false, leaving
    // `paths` empty, when the file cannot be read, does not parse, or its root is not exactly
    // "playlist". Children that are not "file" or have no non-empty "name" are skipped. A name
    // that is not an absolute path is taken relative to the playlist file's folder. Entries of an
    // M3U or PLS list that cannot be files (URLs) are left out and, given `skipped`, added to it.
    // `shouldStop`, polled as an M3U or PLS list is read, abandons it (false, nothing read).
    static bool load(const juce::File& file, juce::StringArray& paths, juce::StringArray* skipped = nullptr,
                     const TextPlaylistFile::StopCheck& shouldStop = {});
};
