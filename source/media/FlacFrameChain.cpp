/*
 * Confirms a FLAC stream's STREAMINFO sample total by walking its frames. readMetadata finds the
 * total and the first frame; the walk then feeds every byte into a running CRC-16, and where it
 * reaches zero and a header that blockSizeOfHeader accepts follows, the current frame's block size
 * is added. The total is returned only when the sum, with the last frame's block, equals it
 * exactly at the end of the file.
 */
#include "media/FlacFrameChain.h"

#include <array>
#include <vector>

namespace
{
// Table for the CRC-8 that ends a frame header: entry i is byte i pushed through eight
// shift-and-reduce steps, most significant bit first.
std::array<juce::uint8, 256> makeCrc8Table()
{
    std::array<juce::uint8, 256> table{};
    for (int i = 0; i < 256; ++i)
    {
        auto value = (juce::uint8)i;
        for (int bit = 0; bit < 8; ++bit)
            value = (juce::uint8)((value & 0x80) != 0 ? (value << 1) ^ 0x07 : value << 1);
        table[(size_t)i] = value;
    }
    return table;
}

std::array<juce::uint16, 256> makeCrc16Table()
{
    std::array<juce::uint16, 256> table{};
    for (int i = 0; i < 256; ++i)
    {
        // The same for the CRC-16, with the byte placed in the high half.
        auto value = (juce::uint16)(i << 8);
        for (int bit = 0; bit < 8; ++bit)
            value = (juce::uint16)((value & 0x8000) != 0 ? (value << 1) ^ 0x8005 : value << 1);
        table[(size_t)i] = value;
    }
    return table;
}

// Bytes of the UTF-8-like frame or sample number at `bytes`; 0 when malformed.
size_t codedNumberBytes(juce::uint8 first)
{
    // The count of leading one bits gives the length: 0xC5 has two (two bytes), 0xFE seven (seven
    // bytes); a continuation byte such as 0x80, or 0xFF, matches no length.
    if ((first & 0x80) == 0)
        return 1;
    for (size_t length = 2; length <= 7; ++length)
        if ((first & (0xff << (7 - length)) & 0xff) == ((0xff << (8 - length)) & 0xff))
            return length;
    return 0;
}

struct StreamInfo
{
    juce::int64 totalSamples = 0;
    juce::int64 firstFrame = 0;
};

// "fLaC", then the metadata blocks: STREAMINFO's total, and where the first frame starts.
std::optional<StreamInfo> readMetadata(juce::InputStream& stream)
{
    char magic[4] = {};
    if (!stream.setPosition(0) || stream.read(magic, 4) != 4 || std::memcmp(magic, "fLaC", 4) != 0)
        return std::nullopt;
    StreamInfo info;
    for (bool last = false; !last;)
    {
        juce::uint8 header[4] = {};
        if (stream.read(header, 4) != 4)
            return std::nullopt;
        last = (header[0] & 0x80) != 0;
        // A 24-bit length follows a byte whose top bit marks the last block and whose low seven
        // bits give its type; type 0 is STREAMINFO.
        const auto length = ((juce::int64)header[1] << 16) | (header[2] << 8) | header[3];
        const auto next = stream.getPosition() + length;
        if ((header[0] & 0x7f) == 0)
        {
            juce::uint8 body[34] = {};
            if (length < 34 || stream.read(body, 34) != 34)
                return std::nullopt;
            // The total is 36 bits, the low four bits of byte 13 and bytes 14 to 17; a stream
            // without STREAMINFO keeps 0, which the caller rejects.
            info.totalSamples = ((juce::int64)(body[13] & 0x0f) << 32) | ((juce::int64)body[14] << 24) |
                                ((juce::int64)body[15] << 16) | ((juce::int64)body[16] << 8) | body[17];
        }
        if (!stream.setPosition(next))
            return std::nullopt;
    }
    info.firstFrame = stream.getPosition();
    return info;
}
// Copies the 16 bytes at `position` (the window's byte `next` on) into `ahead`, from the window
// or, across its end, from the stream, which is left where it was; how many there were.
size_t peek(juce::InputStream& stream, const std::vector<juce::uint8>& window, size_t next,
            juce::int64 position, juce::uint8 (&ahead)[16])
{
    // The window usually holds the 16 bytes; near its end the stream is read directly and its
    // position restored, so the walk's next refill is not disturbed.
    if (next + sizeof(ahead) <= window.size())
    {
        std::memcpy(ahead, window.data() + next, sizeof(ahead));
        return sizeof(ahead);
    }
    const auto resume = stream.getPosition();
    stream.setPosition(position);
    const auto got = (size_t)juce::jmax(0, stream.read(ahead, (int)sizeof(ahead)));
    stream.setPosition(resume);
    return got;
}
} // namespace

std::optional<int> FlacFrameChain::blockSizeOfHeader(const juce::uint8* bytes, size_t size)
{
    if (size < 6 || bytes[0] != 0xff || (bytes[1] & 0xfe) != 0xf8)
        return std::nullopt;
    const auto sizeCode = bytes[2] >> 4;
    const auto rateCode = bytes[2] & 0x0f;
    // Values the FLAC format reserves or forbids end the check: block size code 0, sample rate
    // code 15, channel codes above 10, sample size code 3 and a set reserved bit.
    if (sizeCode == 0 || rateCode == 0x0f || (bytes[3] >> 4) > 10 || ((bytes[3] >> 1) & 7) == 3 ||
        (bytes[3] & 1) != 0)
        return std::nullopt;
    const auto numberBytes = codedNumberBytes(bytes[4]);
    if (numberBytes == 0)
        return std::nullopt;
    auto at = 4 + numberBytes;
    int blockSize = 0;
    // Codes 3 to 5 double from 576, so code 3 gives 1152; codes 8 to 15 double from 256, so code
    // 12 gives 4096; codes 6 and 7 read the size minus one from the following one or two bytes.
    if (sizeCode == 1)
        blockSize = 192;
    else if (sizeCode <= 5)
        blockSize = 576 << (sizeCode - 2);
    else if (sizeCode >= 8)
        blockSize = 256 << (sizeCode - 8);
    const auto extraSize = sizeCode == 6 ? 1 : sizeCode == 7 ? 2 : 0;
    const auto extraRate = rateCode == 12 ? 1 : (rateCode == 13 || rateCode == 14) ? 2 : 0;
    // The CRC-8 byte sits right after the optional bytes, so it too must lie within size.
    if (at + (size_t)(extraSize + extraRate) >= size)
        return std::nullopt;
    if (sizeCode == 6)
        blockSize = bytes[at] + 1;
    else if (sizeCode == 7)
        blockSize = ((bytes[at] << 8) | bytes[at + 1]) + 1;
    at += (size_t)(extraSize + extraRate);

    static const auto table = makeCrc8Table();
    juce::uint8 crc = 0;
    for (size_t i = 0; i < at; ++i)
        crc = table[crc ^ bytes[i]];
    if (crc != bytes[at])
        return std::nullopt;
    return blockSize;
}

std::optional<juce::int64> FlacFrameChain::totalSamplesOfWholeStream(juce::InputStream& stream)
{
    const auto info = readMetadata(stream);
    if (!info || info->totalSamples <= 0)
        return std::nullopt;

    // A frame ends where the checksum of its bytes, its stored CRC-16 included, comes to zero and
    // a valid header (or the end of the file) follows.
    static const auto crc16 = makeCrc16Table();
    juce::BufferedInputStream buffered(stream, 1 << 16);
    buffered.setPosition(info->firstFrame);
    juce::int64 samples = 0;
    juce::uint16 crc = 0;
    juce::uint8 header[16] = {};
    const auto headerBytes = buffered.read(header, (int)sizeof(header));
    auto blockSize = blockSizeOfHeader(header, (size_t)juce::jmax(0, headerBytes));
    if (!blockSize)
        return std::nullopt;
    // The first two header bytes enter the CRC without the end test that the loop applies to every
    // later byte.
    for (int i = 0; i < 2; ++i)
        crc = (juce::uint16)((crc << 8) ^ crc16[((crc >> 8) ^ header[i]) & 0xff]);
    // The walk looks at each byte once, with a window of the next header's bytes ahead.
    std::vector<juce::uint8> window(header + 2, header + juce::jmax(2, headerBytes));
    size_t next = 0;
    const auto refill = [&]
    {
        if (next < window.size())
            return true;
        window.resize(1 << 16);
        const auto got = buffered.read(window.data(), (int)window.size());
        window.resize((size_t)juce::jmax(0, got));
        next = 0;
        return got > 0;
    };
    while (refill())
    {
        const auto byte = window[next++];
        crc = (juce::uint16)((crc << 8) ^ crc16[((crc >> 8) ^ byte) & 0xff]);
        if (crc != 0)
            continue;
        // A frame may end here: the end of the file, or a valid header next.
        juce::uint8 ahead[16] = {};
        // The stream position of window byte next, since the buffered stream stands after the
        // window's last byte.
        const auto position = buffered.getPosition() - (juce::int64)(window.size() - next);
        const auto aheadBytes = peek(buffered, window, next, position, ahead);
        if (position == buffered.getTotalLength())
            return samples + *blockSize == info->totalSamples ? std::optional<juce::int64>(info->totalSamples)
                                                              : std::nullopt;
        // A zero CRC is also the starting value for the next frame, so the CRC runs on without a
        // reset.
        if (const auto following = blockSizeOfHeader(ahead, aheadBytes))
        {
            samples += *blockSize;
            blockSize = following;
        }
    }
    return std::nullopt;
}
