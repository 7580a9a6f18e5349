/*
 * Checks an AIFF or AIFF-C file's chunks and builds a header to replace its own. inspect walks the
 * chunks from byte 12. It hands the single COMM chunk to parseAiffCommon, which fills the channel
 * count, bit depth and rate and refuses unknown compressions, and it notes where the first SSND
 * chunk's samples start. With both found, it caps the frame count, passes the limits to clampData
 * and has makeAiffHeader write an AIFC header. A short read or malformed chunk anywhere gives
 * nothing at all.
 */
#include "media/AiffHeaderCheck.h"

#include "media/HeaderBytes.h"

#include <cstring>

namespace
{
using juce::int64;
using juce::uint32;
using juce::uint8;
using namespace HeaderBytes;

// COMM's fields kept for the header. The compression defaults to NONE, which a plain AIFF, having
// no compression field, keeps.
struct AiffCommon
{
    bool found = false;
    uint32 numFrames = 0;
    uint8 rate[10] = {};
    char compression[4] = {'N', 'O', 'N', 'E'};
};

// The sample rate exactly as JUCE's AIFF reader derives it from the 80-bit float, so that the
// checked value is the one the reader will use; 0 where that reader refuses the value.
double aiffSampleRate(const uint8* rate)
{
    // Only values whose leading bytes pass these bounds go through the shift below; any other
    // value, including a negative one, gives 0.
    const int byte0 = rate[0];
    if ((byte0 & 0x80) != 0 || byte0 <= 0x3f || byte0 > 0x40 || (byte0 == 0x40 && rate[1] > 0x1c))
        return 0.0;
    return (double)(be32(rate + 2) >> (16414 - be16(rate)));
}

bool parseAiffCommon(juce::InputStream& in, int64 body, uint32 size, bool isAifc,
                     AudioFileGuard::Layout& layout, AiffCommon& common)
{
    if (size < 18)
        return false;

    uint8 comm[22] = {};
    // A plain AIFF COMM body has 18 bytes; AIFF-C adds a 4-byte compression type, read only when
    // the chunk is large enough.
    const auto numBytes = isAifc && size >= 22 ? 22 : 18;
    if (!readAt(in, body, comm, numBytes))
        return false;

    layout.numChannels = be16(comm);
    common.numFrames = be32(comm + 2);
    layout.bitsPerSample = be16(comm + 6);
    std::memcpy(common.rate, comm + 8, 10);
    layout.sampleRate = aiffSampleRate(common.rate);

    if (isAifc)
    {
        // An AIFF-C COMM without room for the compression type is refused.
        if (size < 22)
            return false;
        std::memcpy(common.compression, comm + 18, 4);
    }

    const auto isCompression = [&common](const char* id)
    { return std::memcmp(common.compression, id, 4) == 0; };
    // Float data is accepted only at 32 bits; NONE, twos and sowt are integer samples.
    const bool isFloat = isCompression("fl32") || isCompression("FL32");
    if (!(isCompression("NONE") || isCompression("twos") || isCompression("sowt") || isFloat))
        return false;
    if (!checkFrameFormat(layout) || (isFloat && layout.bitsPerSample != 32))
        return false;

    common.found = true;
    return true;
}

juce::MemoryBlock makeAiffHeader(const AudioFileGuard::Layout& layout, const AiffCommon& common)
{
    juce::MemoryOutputStream out;
    const auto dataBytes = (uint32)layout.dataBytes;

    appendId(out, "FORM");
    // The 4 + 8 + 24 + 8 + 8 are the AIFC form type, COMM's header and 24-byte body (2 + 4 + 2 +
    // 10 + 4 + 2), and SSND's header and offset and block-size fields, followed by the sample
    // bytes.
    out.writeIntBigEndian((int)(4 + 8 + 24 + 8 + 8 + dataBytes));
    appendId(out, "AIFC");

    appendId(out, "COMM");
    out.writeIntBigEndian(24);
    out.writeShortBigEndian((short)layout.numChannels);
    out.writeIntBigEndian((int)layout.numFrames);
    out.writeShortBigEndian((short)layout.bitsPerSample);
    out.write(common.rate, 10);
    out.write(common.compression, 4);
    out.writeShort(0); // empty compression name, padded to an even length

    appendId(out, "SSND");
    out.writeIntBigEndian((int)(8 + dataBytes));
    out.writeIntBigEndian(0); // offset
    out.writeIntBigEndian(0); // block size
    return out.getMemoryBlock();
}
} // namespace

std::optional<AudioFileGuard::Layout> AiffHeaderCheck::inspect(juce::InputStream& in, juce::int64 fileSize,
                                                               bool isAifc)
{
    AudioFileGuard::Layout layout;
    layout.container = AudioFileGuard::Container::aiff;
    AiffCommon common;
    bool haveSound = false;
    int64 declaredDataBytes = 0;

    // Chunks start after the 12-byte FORM header. The walk stops at the chunk limit or when fewer
    // than 8 bytes remain for a chunk header.
    int64 position = 12;
    for (int chunk = 0; chunk < maxChunksVisited && position + 8 <= fileSize; ++chunk)
    {
        uint8 head[8];
        if (!readAt(in, position, head, 8))
            return std::nullopt;

        const auto size = be32(head + 4);
        const auto body = position + 8;

        if (hasId(head, "COMM"))
        {
            // A second COMM chunk refuses the file instead of replacing the first.
            if (common.found || !parseAiffCommon(in, body, size, isAifc, layout, common))
                return std::nullopt;
        }
        else if (hasId(head, "SSND") && !haveSound)
        {
            uint8 ssnd[8];
            if (size < 8 || !readAt(in, body, ssnd, 8))
                return std::nullopt;
            // Samples start past SSND's 8-byte offset and block-size fields plus the offset. E.g.
            // size 1008 with offset 0 gives 1000 declared bytes starting 16 bytes after the
            // chunk's start.
            const auto offset = (int64)be32(ssnd);
            haveSound = true;
            layout.dataStart = body + 8 + offset;
            declaredDataBytes = (int64)size - 8 - offset;
            // The walk ends once both chunks are known; when SSND comes first, it goes on looking
            // for COMM.
            if (common.found)
                break;
        }

        // Chunk bodies are padded to an even length: a 5-byte chunk at 12 puts the next chunk at
        // 12 + 8 + 5 + 1 = 26.
        position = body + (int64)size + (int64)(size & 1);
    }

    if (!common.found || !haveSound)
        return std::nullopt;

    // The reader reads the frame count as a signed 32-bit number, and the header we write must
    // describe the samples with 32-bit sizes.
    const auto maxFrames = juce::jmin((int64)common.numFrames, (int64)0x7fffffff,
                                      ((int64)0xffffffff - 64) / layout.bytesPerFrame);
    // The frame limit is the smallest of COMM's count, the signed 32-bit maximum, and what fits a
    // 32-bit byte size with room for a header.
    clampData(layout, declaredDataBytes, fileSize, maxFrames);
    // The file's own frame count is kept beside the clamped layout.
    layout.declaredFrames = (int64)common.numFrames;
    layout.header = makeAiffHeader(layout, common);
    return layout;
}
