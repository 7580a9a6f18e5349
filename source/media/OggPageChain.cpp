#include "media/OggPageChain.h"

#include <array>

namespace
{
constexpr int headerSize = 27;

std::array<juce::uint32, 256> makeChecksumTable()
{
    std::array<juce::uint32, 256> table{};
    for (juce::uint32 i = 0; i < 256; ++i)
    {
        auto value = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 0x80000000u) != 0 ? (value << 1) ^ 0x04c11db7u : value << 1;
        table[i] = value;
    }
    return table;
}

juce::uint32 readLittleEndian32(const juce::uint8* bytes)
{
    return (juce::uint32)bytes[0] | ((juce::uint32)bytes[1] << 8) | ((juce::uint32)bytes[2] << 16) |
           ((juce::uint32)bytes[3] << 24);
}

struct Page
{
    juce::int64 granule = 0;
    juce::uint32 serial = 0;
    juce::uint32 sequence = 0;
    bool endOfStream = false;
};

// Reads the page at the stream's position, its checksum checked; nothing when there is none.
std::optional<Page> readPage(juce::InputStream& stream, juce::MemoryBlock& buffer)
{
    std::array<juce::uint8, headerSize + 255> header{};
    if (stream.read(header.data(), headerSize) != headerSize || std::memcmp(header.data(), "OggS", 4) != 0 ||
        header[4] != 0)
        return std::nullopt;
    const int segments = header[26];
    if (stream.read(header.data() + headerSize, segments) != segments)
        return std::nullopt;
    int bodySize = 0;
    for (int i = 0; i < segments; ++i)
        bodySize += header[(size_t)(headerSize + i)];
    buffer.ensureSize((size_t)bodySize);
    if (stream.read(buffer.getData(), bodySize) != bodySize)
        return std::nullopt;

    const auto recorded = readLittleEndian32(header.data() + 22);
    header[22] = header[23] = header[24] = header[25] = 0;
    auto sum = OggPageChain::checksum(header.data(), (size_t)(headerSize + segments));
    sum = OggPageChain::checksum(static_cast<const juce::uint8*>(buffer.getData()), (size_t)bodySize, sum);
    if (sum != recorded)
        return std::nullopt;

    Page page;
    page.granule = (juce::int64)((juce::uint64)readLittleEndian32(header.data() + 6) |
                                 ((juce::uint64)readLittleEndian32(header.data() + 10) << 32));
    page.serial = readLittleEndian32(header.data() + 14);
    page.sequence = readLittleEndian32(header.data() + 18);
    page.endOfStream = (header[5] & 0x04) != 0;
    return page;
}
} // namespace

juce::uint32 OggPageChain::checksum(const juce::uint8* bytes, size_t size, juce::uint32 running)
{
    static const auto table = makeChecksumTable();
    for (size_t i = 0; i < size; ++i)
        running = (running << 8) ^ table[((running >> 24) ^ bytes[i]) & 0xff];
    return running;
}

std::optional<juce::int64> OggPageChain::lastGranuleOfWholeStream(juce::InputStream& stream)
{
    if (!stream.setPosition(0))
        return std::nullopt;
    juce::BufferedInputStream buffered(stream, 1 << 16);
    juce::MemoryBlock body;
    std::optional<Page> previous;
    while (!buffered.isExhausted())
    {
        const auto page = readPage(buffered, body);
        if (!page || (previous && (previous->endOfStream || page->serial != previous->serial ||
                                   page->sequence != previous->sequence + 1)))
            return std::nullopt;
        previous = page;
    }
    if (!previous || !previous->endOfStream)
        return std::nullopt;
    return previous->granule;
}
