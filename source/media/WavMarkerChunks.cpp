#include "media/WavMarkerChunks.h"

#include "media/HeaderBytes.h"
#include "media/MarkerLabel.h"

#include <limits>
#include <map>
#include <vector>

namespace
{
using juce::int64;
using juce::uint32;
using juce::uint64;
using juce::uint8;
using namespace HeaderBytes;

// A file names its markers in a few LIST chunks at most; more are not looked into.
constexpr int maxLabelLists = 16;
// The bytes of one cue point: id, position, chunk id, chunk start, block start, sample offset.
constexpr int cuePointBytes = 24;

struct Span
{
    int64 start = 0;
    int64 size = 0;
};

struct WavLayout
{
    bool haveCue = false;
    Span cue;
    std::vector<Span> labelLists;
};

// The next chunk's position, or -1 where the walk cannot go on: a data chunk of unknown size (an
// RF64 file without ds64) hides everything after it.
int64 nextChunk(const uint8* head, int64 body, bool rf64, bool haveDs64, uint64 ds64DataSize)
{
    const auto size = le32(head + 4);
    if (rf64 && hasId(head, "data") && size == 0xffffffffu)
    {
        if (!haveDs64 || ds64DataSize > (uint64)std::numeric_limits<int64>::max() / 2)
            return -1;
        return body + (int64)ds64DataSize + (int64)(ds64DataSize & 1);
    }
    return body + (int64)size + (int64)(size & 1);
}

// Where the cue chunk and the label lists are: one walk over the chunk headers, with seeks.
WavLayout findChunks(juce::InputStream& in, int64 fileSize, bool rf64)
{
    WavLayout layout;
    bool haveDs64 = false;
    uint64 ds64DataSize = 0;
    int64 position = 12;
    for (int chunk = 0; chunk < maxChunksVisited && position >= 12 && position + 8 <= fileSize; ++chunk)
    {
        uint8 head[8];
        if (!readAt(in, position, head, 8))
            break;
        const auto size = (int64)le32(head + 4);
        const auto body = position + 8;

        uint8 bytes[16];
        if (rf64 && hasId(head, "ds64") && size >= 28 && readAt(in, body, bytes, 16))
        {
            ds64DataSize = le64(bytes + 8);
            haveDs64 = true;
        }
        else if (hasId(head, "cue ") && !layout.haveCue)
        {
            layout.haveCue = true;
            layout.cue = {body, size};
        }
        else if (hasId(head, "LIST") && size >= 4 && (int)layout.labelLists.size() < maxLabelLists &&
                 readAt(in, body, bytes, 4) && hasId(bytes, "adtl"))
        {
            layout.labelLists.push_back({body + 4, size - 4});
        }

        position = nextChunk(head, body, rf64, haveDs64, ds64DataSize);
    }
    return layout;
}

struct CuePoint
{
    FileMarker marker;
    // 2 once named by a labl entry, 1 by a note entry, 0 while unnamed.
    int labelRank = 0;
};

// The points by their ids, in the order of the cue chunk.
struct CuePoints
{
    std::vector<CuePoint> inOrder;
    std::map<uint32, size_t> indexOfId;
};

// The cue points the chunk really holds: no more than it declares, than its declared size holds,
// than the file holds, nor than maxMarkers. A repeated id keeps its first point.
CuePoints readCuePoints(juce::InputStream& in, Span cue, int64 fileSize, int maxMarkers)
{
    const auto available = juce::jmin(cue.size, fileSize - cue.start);
    uint8 countBytes[4];
    if (available < 4 || !readAt(in, cue.start, countBytes, 4))
        return {};
    const auto fits = (available - 4) / cuePointBytes;
    const auto count = (int)juce::jmin((int64)le32(countBytes), fits, (int64)juce::jmax(0, maxMarkers));
    if (count <= 0)
        return {};

    std::vector<uint8> table((size_t)count * cuePointBytes);
    if (!readAt(in, cue.start + 4, table.data(), (int)table.size()))
        return {};

    CuePoints points;
    points.inOrder.reserve((size_t)count);
    for (int i = 0; i < count; ++i)
    {
        const auto* record = table.data() + (size_t)i * cuePointBytes;
        if (!points.indexOfId.emplace(le32(record), points.inOrder.size()).second)
            continue;
        // The sample offset counts frames into the data chunk, which a point in it names; the
        // position is the older field, used by writers that name no chunk.
        const auto frame = hasId(record + 8, "data") ? le32(record + 20) : le32(record + 4);
        points.inOrder.push_back({{(int64)frame, {}}, 0});
    }
    return points;
}

// Names the points from one adtl list's labl and note entries; the first labl of an id wins over
// any note, the first note over later ones. Entries for ids without a point are passed over.
void readLabels(juce::InputStream& in, Span list, int64 fileSize, CuePoints& points)
{
    const auto end = juce::jmin(list.start + list.size, fileSize);
    int64 position = list.start;
    for (int entry = 0; entry < maxChunksVisited && position + 8 <= end; ++entry)
    {
        uint8 head[12];
        if (!readAt(in, position, head, 8))
            return;
        const auto size = (int64)le32(head + 4);
        const auto body = position + 8;
        position = body + size + (size & 1);
        // An entry said to reach past its list (or the file) is damaged, and so is what follows it.
        if (body + size > end)
            return;

        const auto rank = hasId(head, "labl") ? 2 : hasId(head, "note") ? 1 : 0;
        if (rank == 0 || size < 4 || !readAt(in, body, head + 8, 4))
            continue;
        const auto found = points.indexOfId.find(le32(head + 8));
        if (found == points.indexOfId.end() || points.inOrder[found->second].labelRank >= rank)
            continue;
        auto& point = points.inOrder[found->second];
        const auto textBytes = (int)juce::jmin(size - 4, (int64)MarkerLabel::maxBytes);
        uint8 text[MarkerLabel::maxBytes];
        if (!readAt(in, body + 4, text, textBytes))
            continue;
        point.marker.label = MarkerLabel::decode(text, (size_t)textBytes);
        point.labelRank = rank;
    }
}
} // namespace

FileMarkers WavMarkerChunks::read(juce::InputStream& in, juce::int64 fileSize, bool rf64, int maxMarkers)
{
    const auto layout = findChunks(in, fileSize, rf64);
    if (!layout.haveCue)
        return {};

    auto points = readCuePoints(in, layout.cue, fileSize, maxMarkers);
    for (const auto& list : layout.labelLists)
        readLabels(in, list, fileSize, points);

    FileMarkers markers;
    markers.reserve(points.inOrder.size());
    for (auto& point : points.inOrder)
        markers.push_back(std::move(point.marker));
    return markers;
}
