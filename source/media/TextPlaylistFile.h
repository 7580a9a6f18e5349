#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

// Playlists that other players write: M3U (.m3u, Latin-1; .m3u8, UTF-8) and PLS (.pls). An M3U8 or
// PLS list, and an M3U that starts with a UTF-8 byte order mark, is read as UTF-8 when its bytes are
// valid UTF-8 and as Latin-1 otherwise: players write PLS in either.
//
// M3U: one path per line; empty lines and lines starting with "#" (#EXTM3U, #EXTINF and every other
// comment) are ignored. PLS: the keys File1..FileN of the "[playlist]" section, in the order of
// their numbers; every other key (TitleN, LengthN, NumberOfEntries, Version) is ignored. In both, an
// absolute path is kept as written, one that is not is taken relative to the list's folder, a
// "file://" URL is the (percent-decoded) path it names, and an entry that is any other URL (scheme
// "://") cannot be played from a file and is set aside with the skipped ones.
//
// Threads: any; it touches nothing but the file and the arguments.
struct TextPlaylistFile
{
    struct Contents
    {
        juce::StringArray paths;   // full paths, in list order
        juce::StringArray skipped; // entries left out (URLs), as written in the list
    };

    // Polled once per line; true abandons the list (load() then returns false).
    using StopCheck = std::function<bool()>;

    // Whether the file's extension names one of these formats.
    static bool isTextPlaylist(const juce::File& file);

    // The list's bytes as the format reads them. False when the file cannot be read, is larger
    // than any playlist (SafeXmlParser::maxFileBytes), or is a PLS without a "[playlist]" section.
    static bool load(const juce::File& file, Contents& contents, const StopCheck& shouldStop = {});
    // False when stopped.
    static bool parseM3u(const juce::String& text, const juce::File& folder, Contents& contents,
                         const StopCheck& shouldStop = {});
    // False when the text has no "[playlist]" section, or when stopped.
    static bool parsePls(const juce::String& text, const juce::File& folder, Contents& contents,
                         const StopCheck& shouldStop = {});
    // How the bytes of a list are read as text: UTF-8 when `utf8` or when they start with a byte
    // order mark, and they are valid UTF-8; Latin-1 otherwise. Time linear in the bytes.
    static juce::String decode(const void* data, size_t numBytes, bool utf8);
    // The path a "file://" URL names (empty or "localhost" host), percent-decoded; nothing for any
    // other entry.
    static std::optional<juce::String> pathOfFileUrl(const juce::String& entry);

    // Writes "#EXTM3U" and one UTF-8 path per line, through a temporary file (AtomicFileWriter).
    static bool saveM3u8(const juce::File& file, const juce::StringArray& paths);
};
