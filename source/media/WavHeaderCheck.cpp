#include "media/WavHeaderCheck.h"

#include "media/HeaderBytes.h"

#include <cstring>
#include <limits>

namespace
{
using juce::int64;
using juce::uint32;
using juce::uint64;
using juce::uint8;
using namespace HeaderBytes;

// KSDATAFORMAT_SUBTYPE_PCM and _IEEE_FLOAT share everything but their first four bytes.
const uint8 subFormatTail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71};

struct WavFormat
{
    bool found = false;
    bool isFloat = false;
};

bool parseWavFormatChunk(juce::InputStream& in, int64 body, uint32 size, AudioFileGuard::Layout& layout,
                         WavFormat& format)
{
    if (size < 16)
        return false;

    uint8 fmt[40] = {};
    const auto numBytes = (int)juce::jmin((uint32)sizeof(fmt), size);
    if (!readAt(in, body, fmt, numBytes))
        return false;

    const auto tag = le16(fmt);
    layout.numChannels = le16(fmt + 2);
    layout.sampleRate = (double)le32(fmt + 4);
    const auto blockAlign = (int)le16(fmt + 12);
    layout.bitsPerSample = le16(fmt + 14);

    if (tag == 1)
        format.isFloat = false;
    else if (tag == 3)
        format.isFloat = true;
    else if (tag == 0xfffe)
    {
        // WAVE_FORMAT_EXTENSIBLE: the sub-format GUID decides.
        if (size < 40 || le16(fmt + 16) < 22)
            return false;
        if (std::memcmp(fmt + 28, subFormatTail, sizeof(subFormatTail)) != 0)
            return false;
        const auto subFormat = le32(fmt + 24);
        if (subFormat != 1 && subFormat != 3)
            return false;
        format.isFloat = subFormat == 3;
    }
    else
        return false;

    if (!checkFrameFormat(layout))
        return false;
    if (format.isFloat && layout.bitsPerSample != 32)
        return false;
    // The readers step through the samples by channels × bits / 8 and ignore the block size: a file
    // whose frames are laid out otherwise (a zero block size, padded containers) would decode as
    // noise.
    if (blockAlign != layout.bytesPerFrame)
        return false;

    format.found = true;
    return true;
}

juce::MemoryBlock makeWavHeader(const AudioFileGuard::Layout& layout, bool isFloat)
{
    juce::MemoryOutputStream out;
    const auto dataBytes = (uint64)layout.dataBytes;
    const bool rf64 = dataBytes > 0xffffffffULL - 100;

    appendId(out, rf64 ? "RF64" : "RIFF");
    const uint64 riffSize = 4 + (rf64 ? 8 + 28 : 0) + 8 + 16 + 8 + dataBytes;
    out.writeInt(rf64 ? -1 : (int)(uint32)riffSize);
    appendId(out, "WAVE");

    if (rf64)
    {
        appendId(out, "ds64");
        out.writeInt(28);
        out.writeInt64((int64)riffSize);
        out.writeInt64((int64)dataBytes);
        out.writeInt64(layout.numFrames);
        out.writeInt(0);
    }

    appendId(out, "fmt ");
    out.writeInt(16);
    out.writeShort((short)(isFloat ? 3 : 1));
    out.writeShort((short)layout.numChannels);
    out.writeInt((int)layout.sampleRate);
    out.writeInt((int)layout.sampleRate * layout.bytesPerFrame);
    out.writeShort((short)layout.bytesPerFrame);
    out.writeShort((short)layout.bitsPerSample);

    appendId(out, "data");
    out.writeInt(rf64 ? -1 : (int)(uint32)dataBytes);
    return out.getMemoryBlock();
}

// The bytes of samples the data chunk declares. An RF64 file's size field of 0xffffffff leaves the
// size to the ds64 chunk, which must come before it: -1 when it did not. Only compared with the
// file's size and divided for the report, never allocated or added to.
int64 declaredDataBytesOf(uint32 size, bool rf64, bool haveDs64, uint64 ds64DataSize)
{
    if (!rf64 || size != 0xffffffffu)
        return (int64)size;
    if (!haveDs64)
        return -1;
    return (int64)juce::jmin(ds64DataSize, (uint64)std::numeric_limits<int64>::max());
}
} // namespace

std::optional<AudioFileGuard::Layout> WavHeaderCheck::inspect(juce::InputStream& in, juce::int64 fileSize,
                                                              bool rf64)
{
    AudioFileGuard::Layout layout;
    layout.container = AudioFileGuard::Container::wav;
    WavFormat format;
    bool haveData = false;
    bool haveDs64 = false;
    uint64 ds64DataSize = 0;
    int64 declaredDataBytes = 0;

    int64 position = 12;
    for (int chunk = 0; chunk < maxChunksVisited && position + 8 <= fileSize; ++chunk)
    {
        uint8 head[8];
        if (!readAt(in, position, head, 8))
            return std::nullopt;

        const auto size = le32(head + 4);
        const auto body = position + 8;

        if (hasId(head, "ds64"))
        {
            uint8 ds64[28];
            if (size < 28 || !readAt(in, body, ds64, 28))
                return std::nullopt;
            ds64DataSize = le64(ds64 + 8);
            haveDs64 = true;
        }
        else if (hasId(head, "fmt "))
        {
            if (format.found || !parseWavFormatChunk(in, body, size, layout, format))
                return std::nullopt;
        }
        else if (hasId(head, "data") && !haveData)
        {
            declaredDataBytes = declaredDataBytesOf(size, rf64, haveDs64, ds64DataSize);
            if (declaredDataBytes < 0)
                return std::nullopt;
            haveData = true;
            layout.dataStart = body;
            if (format.found)
                break;
            // The format chunk may follow the samples, but only if the samples end inside the file.
            const auto skipped = juce::jmin(declaredDataBytes, fileSize);
            position = body + skipped + (skipped & 1);
            continue;
        }

        position = body + (int64)size + (int64)(size & 1);
    }

    if (!format.found || !haveData)
        return std::nullopt;

    clampData(layout, declaredDataBytes, fileSize, std::numeric_limits<int64>::max());
    layout.declaredFrames = declaredDataBytes / layout.bytesPerFrame;
    layout.header = makeWavHeader(layout, format.isFloat);
    return layout;
}
