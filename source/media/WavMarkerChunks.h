#pragma once

#include "media/FileMarker.h"

// The WAV (RIFF and RF64) half of FileMarkerReader: the cue points of the file's `cue ` chunk,
// named by the `labl` (or else `note`) entries of its `LIST` chunks of type `adtl`, in the order of
// the cue chunk, without the repeats of an id. Every size is checked against the file and every
// count against the bytes that hold it; nothing is allocated by a count the file states.
//
// Threads: any; a pure function over the stream it is given.
namespace WavMarkerChunks
{
// The markers of a file whose first 12 bytes read "RIFF" or "RF64" then "WAVE"; at most maxMarkers.
FileMarkers read(juce::InputStream& in, juce::int64 fileSize, bool rf64, int maxMarkers);
} // namespace WavMarkerChunks
