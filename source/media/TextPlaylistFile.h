#pragma once

#include <juce_core/juce_core.h>

// Playlists that other players write: M3U (.m3u, Latin-1; .m3u8, UTF-8, read as Latin-1 when it is
// not valid UTF-8) and PLS (.pls, Latin-1).
//
// M3U: one path per line; empty lines and lines starting with "#" (#EXTM3U, #EXTINF and every other
// comment) are ignored. PLS: the keys File1..FileN of the "[playlist]" section, in the order of
// their numbers; every other key (TitleN, LengthN, NumberOfEntries, Version) is ignored. In both, an
// absolute path is kept as written, one that is not is taken relative to the list's folder, and an
// entry that is a URL (scheme "://") cannot be played from a file and is set aside with the skipped
// ones.
//
// Threads: any; it touches nothing but the file and the arguments.
struct TextPlaylistFile
{
    struct Contents
    {
        juce::StringArray paths;   // full paths, in list order
        juce::StringArray skipped; // entries left out (URLs), as written in the list
    };

    // Whether the file's extension names one of these formats.
    static bool isTextPlaylist(const juce::File& file);

    // The list's bytes as the format reads them. False when the file cannot be read, is larger
    // than any playlist (SafeXmlParser::maxFileBytes), or is a PLS without a "[playlist]" section.
    static bool load(const juce::File& file, Contents& contents);
    static Contents parseM3u(const juce::String& text, const juce::File& folder);
    // Nothing when the text has no "[playlist]" section.
    static bool parsePls(const juce::String& text, const juce::File& folder, Contents& contents);
    // How the bytes of a list with this extension are read as text.
    static juce::String decode(const void* data, size_t numBytes, bool utf8);

    // Writes "#EXTM3U" and one UTF-8 path per line, through a temporary file (AtomicFileWriter).
    static bool saveM3u8(const juce::File& file, const juce::StringArray& paths);
};
