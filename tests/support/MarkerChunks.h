#pragma once

#include "media/FileMarker.h"

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <ostream>

#include <string>
#include <vector>

// The marker chunks of WAV and AIFF files byte by byte, so that a test knows exactly what a file
// says (and can say it wrongly on purpose), and small files to put them in.
namespace fixtures
{
// A chunk: id, size (little-endian for WAV, big-endian for AIFF), body and the pad byte after an
// odd-sized body.
juce::MemoryBlock chunk(const char* id, const juce::MemoryBlock& body, bool bigEndian = false);
juce::MemoryBlock bytesOf(const std::string& text);
// The parts one after another.
juce::MemoryBlock join(std::initializer_list<juce::MemoryBlock> parts);

// One WAV cue point; `chunkId` "data" makes the reader take `sampleOffset`, anything else `position`.
struct CuePoint
{
    juce::uint32 id = 0;
    juce::uint32 sampleOffset = 0;
    juce::uint32 position = 0;
    std::string chunkId = "data";
};
// A `cue ` chunk; `declaredCount` (when 0 or more) replaces the true count.
juce::MemoryBlock cueChunk(const std::vector<CuePoint>& points, juce::int64 declaredCount = -1);
// The cue points of the frames, with ids 1, 2, 3...
std::vector<CuePoint> cuePointsAt(const std::vector<juce::uint32>& frames);

// A `LIST` chunk of type `adtl` with one entry of the kind ("labl" or "note") per (id, text); each
// text is written as given followed by one NUL.
juce::MemoryBlock labelList(const std::vector<std::pair<juce::uint32, std::string>>& labels,
                            const char* kind = "labl");

// One AIFF marker, and a MARK chunk of them; `declaredCount` (when 0 or more) replaces the count.
struct AiffMarker
{
    juce::int16 id = 0;
    juce::uint32 position = 0;
    std::string name;
};
juce::MemoryBlock markChunk(const std::vector<AiffMarker>& markers, int declaredCount = -1);

// Files of silence (16-bit mono) with the extra chunks after the samples (or, with
// `chunksFirst`, before them): a RIFF WAV and an AIFF (or AIFF-C with `aifc`).
juce::MemoryBlock wavWithChunks(int sampleRate, int numFrames, const juce::MemoryBlock& extra,
                                bool chunksFirst = false);
juce::MemoryBlock aiffWithChunks(int numFrames, const juce::MemoryBlock& extra, bool aifc = false);

// Appends chunks to a WAV or AIFF file and grows its container's size to match; false when the
// file is neither or cannot be written.
bool appendChunks(const juce::File& file, const juce::MemoryBlock& chunks);
} // namespace fixtures

// How a failing comparison prints a marker.
void PrintTo(const FileMarker& marker, std::ostream* os);
