#pragma once

#include "media/FileMarker.h"

#include <cstddef>

// Reads the markers an audio file carries itself: a WAV file's cue points (`cue ` chunk) with their
// names from `LIST`/`adtl` chunks (`labl`, or else `note`), and an AIFF or AIFF-C file's MARK
// chunk. Any other file has none.
//
// The file's bytes are not trusted: only chunk headers are visited, with seeks, and only the
// marker chunks are read, each no further than the file and its own size reach and never more
// than maxMarkers records of it (a count of 2^31 reads and allocates no more than a count of
// maxMarkers). A damaged part is left out and the rest kept; a repeated id keeps its first marker;
// a name for an id that no marker has is ignored. The AudioFileGuard checks the same files for
// playing, separately: nothing here changes what is played.
//
// Threads: any; every call works on its own stream.
class FileMarkerReader
{
public:
    static constexpr int maxMarkers = 1024;

    // The markers sorted by position (markers at the same frame in the file's order). When
    // lengthInFrames is 0 or more, markers after that frame (past the file's real end) are left
    // out; a marker at the end itself is kept.
    static FileMarkers read(juce::InputStream& stream, juce::int64 lengthInFrames = -1);
    static FileMarkers read(const void* data, std::size_t numBytes, juce::int64 lengthInFrames = -1);
    // The same from a file opened through RegularFileInputStream (regular files only, without
    // blocking); none when it cannot be opened.
    static FileMarkers readFile(const juce::File& file, juce::int64 lengthInFrames = -1);
};
