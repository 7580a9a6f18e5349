/*
 * Picks the marker reader from the first 12 bytes, WAV or RF64 to WavMarkerChunks and AIFF or
 * AIFF-C to AiffMarkerChunks, then drops the markers past the given length and sorts the rest by
 * frame.
 */
#include "media/FileMarkerReader.h"

#include "common/RegularFileInputStream.h"
#include "media/AiffMarkerChunks.h"
#include "media/HeaderBytes.h"
#include "media/WavMarkerChunks.h"

#include <algorithm>

namespace
{
using HeaderBytes::hasId;

FileMarkers markersOfContainer(juce::InputStream& stream)
{
    const auto fileSize = stream.getTotalLength();
    juce::uint8 head[12];
    // A file shorter than a container header, or one that cannot be read, has no markers.
    if (fileSize < 12 || !HeaderBytes::readAt(stream, 0, head, 12))
        return {};
    if ((hasId(head, "RIFF") || hasId(head, "RF64")) && hasId(head + 8, "WAVE"))
        return WavMarkerChunks::read(stream, fileSize, hasId(head, "RF64"), FileMarkerReader::maxMarkers);
    if (hasId(head, "FORM") && (hasId(head + 8, "AIFF") || hasId(head + 8, "AIFC")))
        return AiffMarkerChunks::read(stream, fileSize, FileMarkerReader::maxMarkers);
    return {};
}
} // namespace

FileMarkers FileMarkerReader::read(juce::InputStream& stream, juce::int64 lengthInFrames)
{
    auto markers = markersOfContainer(stream);
    // A negative length turns the filter off; with length 1000, a marker at 1000 stays and one at
    // 1001 goes.
    if (lengthInFrames >= 0)
        markers.erase(std::remove_if(markers.begin(), markers.end(),
                                     [lengthInFrames](const FileMarker& marker)
                                     { return marker.frame > lengthInFrames; }),
                      markers.end());
    std::stable_sort(markers.begin(), markers.end(),
                     [](const FileMarker& a, const FileMarker& b) { return a.frame < b.frame; });
    return markers;
}

FileMarkers FileMarkerReader::read(const void* data, std::size_t numBytes, juce::int64 lengthInFrames)
{
    if (data == nullptr)
        return {};
    // The stream reads the caller's bytes in place, without a copy, for this call only.
    juce::MemoryInputStream stream(data, numBytes, false);
    return read(stream, lengthInFrames);
}

FileMarkers FileMarkerReader::readFile(const juce::File& file, juce::int64 lengthInFrames)
{
    const auto stream = RegularFileInputStream::open(file);
    return stream != nullptr ? read(*stream, lengthInFrames) : FileMarkers{};
}
