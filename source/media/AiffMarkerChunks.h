#pragma once

#include "media/FileMarker.h"

// The AIFF and AIFF-C half of FileMarkerReader: the markers of the file's MARK chunk (an id, a
// position in frames and a Pascal-string name each), in the chunk's order, without the repeats of
// an id. Every size is checked against the file and the count against the bytes that hold it.
//
// Threads: any; a pure function over the stream it is given.
namespace AiffMarkerChunks
{
// The markers of a file whose first 12 bytes read "FORM" then "AIFF" or "AIFC"; at most maxMarkers.
FileMarkers read(juce::InputStream& in, juce::int64 fileSize, int maxMarkers);
} // namespace AiffMarkerChunks
