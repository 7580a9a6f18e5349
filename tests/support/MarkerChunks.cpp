/*
 * Assembles WAV and AIFF chunks byte by byte. chunk writes an id, a size in the chosen byte order,
 * a body and a pad byte. The cue, label and marker builders fill such bodies, and container wraps
 * chunks in a RIFF or FORM header. wavWithChunks and aiffWithChunks build whole files of silence
 * around extra chunks. appendChunks adds chunks to an existing file and rewrites its container
 * size.
 */
#include "support/MarkerChunks.h"

#include <cstring>

namespace fixtures
{
namespace
{
void writeSize(juce::MemoryOutputStream& out, juce::uint32 size, bool bigEndian)
{
    // The cast to int keeps the bit pattern, so sizes above 2^31 are written unchanged.
    if (bigEndian)
        out.writeIntBigEndian((int)size);
    else
        out.writeInt((int)size);
}

// Joins through pointers to avoid copying each block. The public join below takes its blocks by
// value instead.
juce::MemoryBlock join(std::initializer_list<const juce::MemoryBlock*> parts)
{
    juce::MemoryBlock joined;
    for (const auto* part : parts)
        joined.append(part->getData(), part->getSize());
    return joined;
}

juce::MemoryBlock container(const char* id, const char* type, const juce::MemoryBlock& chunks, bool bigEndian)
{
    juce::MemoryOutputStream out;
    out.write(id, 4);
    // The container size counts the 4-byte form type plus the chunks, but not the id and size
    // fields. 100 bytes of chunks give a size of 104.
    writeSize(out, (juce::uint32)(4 + chunks.getSize()), bigEndian);
    out.write(type, 4);
    out << chunks;
    return out.getMemoryBlock();
}

// 44100 as an 80-bit extended float.
const juce::uint8 rate44100[10] = {0x40, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0};
} // namespace

juce::MemoryBlock chunk(const char* id, const juce::MemoryBlock& body, bool bigEndian)
{
    juce::MemoryOutputStream out;
    out.write(id, 4);
    writeSize(out, (juce::uint32)body.getSize(), bigEndian);
    out << body;
    // The pad byte is not counted in the size: a 5-byte body writes size 5 and takes 14 bytes in
    // all.
    if (body.getSize() % 2 != 0)
        out.writeByte(0);
    return out.getMemoryBlock();
}

juce::MemoryBlock bytesOf(const std::string& text)
{
    return juce::MemoryBlock(text.data(), text.size());
}

juce::MemoryBlock cueChunk(const std::vector<CuePoint>& points, juce::int64 declaredCount)
{
    juce::MemoryOutputStream body;
    // A declared count may differ from the points written. Going through uint32 keeps its bits, so
    // counts above 2^31 can be declared too.
    body.writeInt((int)(juce::uint32)(declaredCount >= 0 ? declaredCount : (juce::int64)points.size()));
    for (const auto& point : points)
    {
        // Each point takes 24 bytes: id, position, chunk id, two zero fields and the sample
        // offset.
        body.writeInt((int)point.id);
        body.writeInt((int)point.position);
        body.write(point.chunkId.data(), 4);
        body.writeInt(0);
        body.writeInt(0);
        body.writeInt((int)point.sampleOffset);
    }
    return chunk("cue ", body.getMemoryBlock());
}

std::vector<CuePoint> cuePointsAt(const std::vector<juce::uint32>& frames)
{
    std::vector<CuePoint> points;
    for (size_t i = 0; i < frames.size(); ++i)
        points.push_back({(juce::uint32)i + 1, frames[i], frames[i], "data"});
    return points;
}

juce::MemoryBlock labelList(const std::vector<std::pair<juce::uint32, std::string>>& labels, const char* kind)
{
    juce::MemoryOutputStream body;
    // The LIST body starts with its 4-byte type, before any sub-chunk.
    body.write("adtl", 4);
    for (const auto& [id, text] : labels)
    {
        juce::MemoryOutputStream entry;
        entry.writeInt((int)id);
        entry.write(text.data(), text.size());
        // The NUL counts in the sub-chunk size, and chunk pads an odd total. id 7 with "Intro"
        // gives 4 + 5 + 1 = 10 bytes, so no pad.
        entry.writeByte(0);
        body << chunk(kind, entry.getMemoryBlock());
    }
    return chunk("LIST", body.getMemoryBlock());
}

juce::MemoryBlock markChunk(const std::vector<AiffMarker>& markers, int declaredCount)
{
    juce::MemoryOutputStream body;
    // AIFF stores the count in 16 bits.
    body.writeShortBigEndian((short)(declaredCount >= 0 ? declaredCount : (int)markers.size()));
    for (const auto& marker : markers)
    {
        body.writeShortBigEndian(marker.id);
        body.writeIntBigEndian((int)marker.position);
        // The name is a length byte followed by its text. A pad byte follows when the length is
        // even, so 1 + length is always even: "ab" takes 3 bytes plus 1 pad.
        body.writeByte((char)marker.name.size());
        body.write(marker.name.data(), marker.name.size());
        if (marker.name.size() % 2 == 0)
            body.writeByte(0);
    }
    return chunk("MARK", body.getMemoryBlock(), true);
}

juce::MemoryBlock wavWithChunks(int sampleRate, int numFrames, const juce::MemoryBlock& extra,
                                bool chunksFirst)
{
    juce::MemoryOutputStream fmt;
    // PCM format, one channel, the rate, the byte rate (two bytes per frame), a block align of 2
    // and 16 bits per sample.
    fmt.writeShort(1);
    fmt.writeShort(1);
    fmt.writeInt(sampleRate);
    fmt.writeInt(sampleRate * 2);
    fmt.writeShort(2);
    fmt.writeShort(16);
    const auto format = chunk("fmt ", fmt.getMemoryBlock());
    // Zero-filled, two bytes per mono 16-bit frame.
    juce::MemoryBlock silence((size_t)numFrames * 2, true);
    const auto data = chunk("data", silence);
    // With chunksFirst the extra chunks sit between fmt and data; otherwise they come after the
    // samples.
    return container("RIFF", "WAVE",
                     chunksFirst ? join({&format, &extra, &data}) : join({&format, &data, &extra}), false);
}

juce::MemoryBlock aiffWithChunks(int numFrames, const juce::MemoryBlock& extra, bool aifc)
{
    juce::MemoryOutputStream comm;
    // One channel, the frame count and 16 bits per sample, followed by the rate.
    comm.writeShortBigEndian(1);
    comm.writeIntBigEndian(numFrames);
    comm.writeShortBigEndian(16);
    comm.write(rate44100, sizeof(rate44100));
    if (aifc)
    {
        comm.write("NONE", 4);
        // Completes the AIFF-C compression fields with an empty name: one zero length byte and its
        // pad.
        comm.writeShort(0);
    }
    juce::MemoryOutputStream ssnd;
    // A zero offset and block size come before the samples.
    ssnd.writeIntBigEndian(0);
    ssnd.writeIntBigEndian(0);
    ssnd << juce::MemoryBlock((size_t)numFrames * 2, true);
    const auto common = chunk("COMM", comm.getMemoryBlock(), true);
    const auto sound = chunk("SSND", ssnd.getMemoryBlock(), true);
    return container("FORM", aifc ? "AIFC" : "AIFF", join({&common, &sound, &extra}), true);
}

bool appendChunks(const juce::File& file, const juce::MemoryBlock& chunks)
{
    juce::MemoryBlock bytes;
    // 12 bytes is the least a container header takes: id, size and form type.
    if (!file.loadFileAsData(bytes) || bytes.getSize() < 12)
        return false;
    auto* head = static_cast<char*>(bytes.getData());
    const bool riff = std::memcmp(head, "RIFF", 4) == 0;
    const bool form = std::memcmp(head, "FORM", 4) == 0;
    if (!riff && !form)
        return false;
    // A file of odd length gets the pad byte its last chunk was owed.
    if (bytes.getSize() % 2 != 0)
        bytes.append("", 1);
    bytes.append(chunks.getData(), chunks.getSize());
    // The pointer is taken again because append may have moved the data.
    head = static_cast<char*>(bytes.getData());
    // The size excludes the first 8 bytes. RIFF stores it little-endian and FORM big-endian,
    // whatever the host's byte order.
    const auto size = (juce::uint32)(bytes.getSize() - 8);
    const juce::uint32 stored =
        riff ? juce::ByteOrder::swapIfBigEndian(size) : juce::ByteOrder::swapIfLittleEndian(size);
    std::memcpy(head + 4, &stored, 4);
    // Rewrites the whole file with the grown bytes.
    return file.replaceWithData(bytes.getData(), bytes.getSize());
}
} // namespace fixtures

// Takes the blocks by value and copies each one into the result.
juce::MemoryBlock fixtures::join(std::initializer_list<juce::MemoryBlock> parts)
{
    juce::MemoryBlock joined;
    for (const auto& part : parts)
        joined.append(part.getData(), part.getSize());
    return joined;
}

// Google Test calls this when an assertion on a FileMarker fails, printing the frame and label as
// {frame, "label"}.
void PrintTo(const FileMarker& marker, std::ostream* os)
{
    *os << "{" << marker.frame << ", \"" << marker.label.toStdString() << "\"}";
}
