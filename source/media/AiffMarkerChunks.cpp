#include "media/AiffMarkerChunks.h"

#include "media/HeaderBytes.h"
#include "media/MarkerLabel.h"

#include <set>
#include <vector>

namespace
{
using juce::int64;
using juce::uint8;
using namespace HeaderBytes;

// The most bytes one marker takes: id, position, and a name of up to 255 bytes with its count byte.
constexpr int64 maxMarkerBytes = 2 + 4 + 256;

// Where the first MARK chunk's body is and how many of its bytes the file holds; size -1 when the
// file has none.
std::pair<int64, int64> findMarkChunk(juce::InputStream& in, int64 fileSize)
{
    int64 position = 12;
    for (int chunk = 0; chunk < maxChunksVisited && position + 8 <= fileSize; ++chunk)
    {
        uint8 head[8];
        if (!readAt(in, position, head, 8))
            break;
        const auto size = (int64)be32(head + 4);
        const auto body = position + 8;
        if (hasId(head, "MARK"))
            return {body, juce::jmin(size, fileSize - body)};
        position = body + size + (size & 1);
    }
    return {0, -1};
}
} // namespace

FileMarkers AiffMarkerChunks::read(juce::InputStream& in, juce::int64 fileSize, int maxMarkers)
{
    const auto [body, available] = findMarkChunk(in, fileSize);
    if (available < 2 || maxMarkers <= 0)
        return {};

    // The records differ in length, so the chunk is read whole; never more of it than maxMarkers
    // records of the longest kind can take.
    const auto numBytes = juce::jmin(available, 2 + maxMarkerBytes * maxMarkers);
    std::vector<uint8> bytes((size_t)numBytes);
    if (!readAt(in, body, bytes.data(), (int)numBytes))
        return {};

    const auto count = juce::jmin((int)be16(bytes.data()), maxMarkers);
    FileMarkers markers;
    std::set<int> ids;
    size_t at = 2;
    for (int i = 0; i < count && at + 7 <= bytes.size(); ++i)
    {
        const auto* record = bytes.data() + at;
        const auto nameBytes = (size_t)record[6];
        // The count byte and the name take an even number of bytes.
        const auto recordBytes = 6 + ((1 + nameBytes + 1) & ~(size_t)1);
        if (at + 7 + nameBytes > bytes.size())
            break;
        at += recordBytes;
        if (!ids.insert((int)(juce::int16)be16(record)).second)
            continue;
        markers.push_back({(int64)be32(record + 2), MarkerLabel::decode(record + 7, nameBytes)});
    }
    return markers;
}
