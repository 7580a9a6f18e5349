#include "media/Mp3InfoFrame.h"

namespace
{
juce::uint32 bigEndian32(const juce::uint8* bytes)
{
    return ((juce::uint32)bytes[0] << 24) | ((juce::uint32)bytes[1] << 16) | ((juce::uint32)bytes[2] << 8) |
           (juce::uint32)bytes[3];
}

// Where the Xing or Info tag starts: after the header and the side information.
size_t xingOffset(int mpegVersion, int channels)
{
    if (mpegVersion == 1)
        return channels == 1 ? 4 + 17 : 4 + 32;
    return channels == 1 ? 4 + 9 : 4 + 17;
}

// Reads the Xing or Info tag at `at`, and LAME's extension after it.
void readXing(const juce::uint8* bytes, size_t size, size_t at, Mp3InfoFrame& info)
{
    if (at + 8 > size || (std::memcmp(bytes + at, "Xing", 4) != 0 && std::memcmp(bytes + at, "Info", 4) != 0))
        return;
    const auto flags = bigEndian32(bytes + at + 4);
    auto next = at + 8;
    if ((flags & 1) != 0)
    {
        if (next + 4 > size)
            return;
        info.frames = bigEndian32(bytes + next);
        next += 4;
    }
    next += ((flags & 2) != 0 ? 4 : 0) + ((flags & 4) != 0 ? 100 : 0) + ((flags & 8) != 0 ? 4 : 0);
    // LAME's extension: a nine-byte encoder name, then its delay and padding 21 bytes in, twelve
    // bits each.
    constexpr size_t delayAt = 21;
    if (next + delayAt + 3 > size || std::memcmp(bytes + next, "LAME", 4) != 0)
        return;
    const auto* delay = bytes + next + delayAt;
    info.encoderDelay = (delay[0] << 4) | (delay[1] >> 4);
    info.padding = ((delay[1] & 0x0f) << 8) | delay[2];
}

// Reads Fraunhofer's VBRI tag, which sits 32 bytes after the header whatever the stream.
void readVbri(const juce::uint8* bytes, size_t size, Mp3InfoFrame& info)
{
    constexpr size_t at = 4 + 32;
    if (at + 18 > size || std::memcmp(bytes + at, "VBRI", 4) != 0)
        return;
    info.encoderDelay = (bytes[at + 6] << 8) | bytes[at + 7];
    info.padding = 0;
    info.frames = bigEndian32(bytes + at + 14);
}
} // namespace

std::optional<juce::int64> Mp3InfoFrame::gaplessLength() const
{
    if (frames < 0 || encoderDelay < 0 || padding < 0)
        return std::nullopt;
    return frames * samplesPerFrame - encoderDelay - padding;
}

std::optional<Mp3InfoFrame> Mp3InfoFrame::parse(const juce::uint8* bytes, size_t size)
{
    if (size < 4 || bytes[0] != 0xff || (bytes[1] & 0xe0) != 0xe0)
        return std::nullopt;
    const auto versionBits = (bytes[1] >> 3) & 3;
    const auto layerBits = (bytes[1] >> 1) & 3;
    // Layer III only; version bits 01 are reserved.
    if (layerBits != 1 || versionBits == 1)
        return std::nullopt;

    Mp3InfoFrame info;
    info.mpegVersion = versionBits == 3 ? 1 : 2;
    info.channels = ((bytes[3] >> 6) & 3) == 3 ? 1 : 2;
    info.samplesPerFrame = info.mpegVersion == 1 ? 1152 : 576;
    // A header protected by a checksum has two more bytes before the side information.
    const size_t checksumBytes = (bytes[1] & 1) == 0 ? 2 : 0;
    readXing(bytes, size, xingOffset(info.mpegVersion, info.channels) + checksumBytes, info);
    if (info.frames < 0)
        readVbri(bytes, size, info);
    return info;
}

std::optional<Mp3InfoFrame> Mp3InfoFrame::read(juce::InputStream& stream)
{
    if (!stream.setPosition(0))
        return std::nullopt;
    juce::uint8 id3[10] = {};
    juce::int64 start = 0;
    if (stream.read(id3, 10) == 10 && std::memcmp(id3, "ID3", 3) == 0)
    {
        // A sync-safe size: seven bits a byte; a footer adds ten more bytes.
        const auto tagSize = ((juce::int64)(id3[6] & 0x7f) << 21) | ((id3[7] & 0x7f) << 14) |
                             ((id3[8] & 0x7f) << 7) | (id3[9] & 0x7f);
        start = 10 + tagSize + ((id3[5] & 0x10) != 0 ? 10 : 0);
    }
    if (!stream.setPosition(start))
        return std::nullopt;
    juce::uint8 frame[512] = {};
    const auto got = stream.read(frame, (int)sizeof(frame));
    return got > 0 ? parse(frame, (size_t)got) : std::nullopt;
}
