#pragma once

#include "media/AudioFileGuard.h"

#include <cstring>

// Byte reading and the format checks shared by the WAV and AIFF header checks. Every read is
// positioned and length-checked so that a short or lying file yields a refusal, never a read past
// what the stream holds; the frame checks refuse the layouts JUCE's readers divide by zero on or
// decode wrongly.
//
// Threads: any; pure functions over the stream or layout they are given.
namespace HeaderBytes
{
// A file is not walked further than this many chunks: each step costs a seek, and real files have
// a handful of chunks before their samples.
constexpr int maxChunksVisited = 4096;

inline bool readAt(juce::InputStream& in, juce::int64 position, void* dest, int numBytes)
{
    return in.setPosition(position) && in.read(dest, numBytes) == numBytes;
}

inline bool hasId(const juce::uint8* bytes, const char* id)
{
    return std::memcmp(bytes, id, 4) == 0;
}

inline juce::uint16 le16(const juce::uint8* p)
{
    return juce::ByteOrder::littleEndianShort(p);
}

inline juce::uint32 le32(const juce::uint8* p)
{
    return juce::ByteOrder::littleEndianInt(p);
}

inline juce::uint64 le64(const juce::uint8* p)
{
    return juce::ByteOrder::littleEndianInt64(p);
}

inline juce::uint16 be16(const juce::uint8* p)
{
    return juce::ByteOrder::bigEndianShort(p);
}

inline juce::uint32 be32(const juce::uint8* p)
{
    return juce::ByteOrder::bigEndianInt(p);
}

inline void appendId(juce::MemoryOutputStream& out, const char* id)
{
    out.write(id, 4);
}

inline bool isSupportedSampleSize(int bits)
{
    return bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Checks shared by both containers; fills the derived sizes.
inline bool checkFrameFormat(AudioFileGuard::Layout& layout)
{
    if (layout.numChannels < 1 || layout.numChannels > AudioFileGuard::maxChannels)
        return false;
    if (!isSupportedSampleSize(layout.bitsPerSample))
        return false;
    if (!(layout.sampleRate >= 1.0 && layout.sampleRate <= AudioFileGuard::maxSampleRate))
        return false;
    layout.bytesPerFrame = layout.numChannels * layout.bitsPerSample / 8;
    return true;
}

// The sample bytes a data chunk really holds: no more than declared, no more than the file has,
// whole frames only.
inline void clampData(AudioFileGuard::Layout& layout, juce::int64 declaredBytes, juce::int64 fileSize,
                      juce::int64 maxFrames)
{
    const auto available = juce::jmax((juce::int64)0, fileSize - layout.dataStart);
    const auto usable = juce::jmin(juce::jmax((juce::int64)0, declaredBytes), available);
    layout.numFrames = juce::jmin(usable / layout.bytesPerFrame, maxFrames);
    layout.dataBytes = layout.numFrames * layout.bytesPerFrame;
}
} // namespace HeaderBytes
