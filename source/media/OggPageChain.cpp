/*
 * Checks an Ogg file page by page and returns the last page's granule position only when the whole
 * chain holds up. Each page must parse and carry a matching checksum. Each page after the first
 * must have the previous page's serial and a sequence number one higher, and must not follow an
 * end-of-stream page. The final page must be marked end of stream. readPage parses one page into a
 * body buffer reused for every page and checks it through OggPageChain::checksum, whose eight
 * lookup tables are built once on first use.
 */
#include "media/OggPageChain.h"

#include <array>

namespace
{
// The fixed part of a page header; its last byte, at index 26, holds the number of segment-table
// entries that follow it.
constexpr int headerSize = 27;

// Eight tables, so that the checksum takes eight bytes a step: the walk checks every byte of the
// file, and at one byte a step that would be most of an hour-long file's opening time. Table k
// gives a byte's effect on the checksum k bytes further on.
using ChecksumTables = std::array<std::array<juce::uint32, 256>, 8>;

ChecksumTables makeChecksumTables()
{
    ChecksumTables tables{};
    for (juce::uint32 i = 0; i < 256; ++i)
    {
        // The checksum is not reflected, so each byte starts in the top eight bits, and eight
        // shift-and-conditional-XOR steps give its remainder under the polynomial.
        auto value = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 0x80000000u) != 0 ? (value << 1) ^ 0x04c11db7u : value << 1;
        tables[0][i] = value;
    }
    // Table k is table k-1 carried one byte further: shift left by eight and fold the byte pushed
    // out back in through table 0.
    for (size_t k = 1; k < tables.size(); ++k)
        for (size_t i = 0; i < 256; ++i)
            tables[k][i] = (tables[k - 1][i] << 8) ^ tables[0][tables[k - 1][i] >> 24];
    return tables;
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
    // Room for the 27 fixed bytes plus the largest segment table, 255 entries.
    std::array<juce::uint8, headerSize + 255> header{};
    // A short read, including the clean end of the stream, a missing capture pattern or a
    // structure version other than 0 all yield no page.
    if (stream.read(header.data(), headerSize) != headerSize || std::memcmp(header.data(), "OggS", 4) != 0 ||
        header[4] != 0)
        return std::nullopt;
    const int segments = header[26];
    if (stream.read(header.data() + headerSize, segments) != segments)
        return std::nullopt;
    int bodySize = 0;
    // The body size is the sum of the lacing values, e.g. entries 255, 255 and 10 give 520 bytes,
    // so it never exceeds 255 * 255.
    for (int i = 0; i < segments; ++i)
        bodySize += header[(size_t)(headerSize + i)];
    // ensureSize only grows the block, so one buffer serves every page of the walk.
    buffer.ensureSize((size_t)bodySize);
    if (stream.read(buffer.getData(), bodySize) != bodySize)
        return std::nullopt;

    const auto recorded = readLittleEndian32(header.data() + 22);
    // The checksum is computed over the header with its own field (bytes 22 to 25) zeroed, so the
    // recorded value is saved first.
    header[22] = header[23] = header[24] = header[25] = 0;
    // Header then body, the body continuing from the header's running value.
    auto sum = OggPageChain::checksum(header.data(), (size_t)(headerSize + segments));
    sum = OggPageChain::checksum(static_cast<const juce::uint8*>(buffer.getData()), (size_t)bodySize, sum);
    if (sum != recorded)
        return std::nullopt;

    Page page;
    // The granule is a 64-bit little-endian value at bytes 6 to 13, built from two halves and cast
    // to signed, so all ones reads as -1.
    page.granule = (juce::int64)((juce::uint64)readLittleEndian32(header.data() + 6) |
                                 ((juce::uint64)readLittleEndian32(header.data() + 10) << 32));
    page.serial = readLittleEndian32(header.data() + 14);
    page.sequence = readLittleEndian32(header.data() + 18);
    // Bit 2 of the header-type byte marks the last page of a logical stream.
    page.endOfStream = (header[5] & 0x04) != 0;
    return page;
}
} // namespace

juce::uint32 OggPageChain::checksum(const juce::uint8* bytes, size_t size, juce::uint32 running)
{
    static const auto tables = makeChecksumTables();
    size_t i = 0;
    for (; i + 8 <= size; i += 8)
    {
        // The running value is XORed into the first four bytes; each of the eight bytes then goes
        // through the table for its distance from the group's end, tables[7] for the first down to
        // tables[0] for the last.
        const auto first = running ^ (((juce::uint32)bytes[i] << 24) | ((juce::uint32)bytes[i + 1] << 16) |
                                      ((juce::uint32)bytes[i + 2] << 8) | (juce::uint32)bytes[i + 3]);
        running = tables[7][first >> 24] ^ tables[6][(first >> 16) & 0xff] ^ tables[5][(first >> 8) & 0xff] ^
                  tables[4][first & 0xff] ^ tables[3][bytes[i + 4]] ^ tables[2][bytes[i + 5]] ^
                  tables[1][bytes[i + 6]] ^ tables[0][bytes[i + 7]];
    }
    // The last 0 to 7 bytes, one per step.
    for (; i < size; ++i)
        running = (running << 8) ^ tables[0][((running >> 24) ^ bytes[i]) & 0xff];
    return running;
}

std::optional<juce::int64> OggPageChain::lastGranuleOfWholeStream(juce::InputStream& stream)
{
    // A stream that cannot seek back to its start yields nothing.
    if (!stream.setPosition(0))
        return std::nullopt;
    juce::BufferedInputStream buffered(stream, 1 << 16);
    juce::MemoryBlock body;
    std::optional<Page> previous;
    while (!buffered.isExhausted())
    {
        const auto page = readPage(buffered, body);
        // A second logical stream, a gap or repeat in numbering, or any page after an
        // end-of-stream page makes the file not whole.
        if (!page || (previous && (previous->endOfStream || page->serial != previous->serial ||
                                   page->sequence != previous->sequence + 1)))
            return std::nullopt;
        previous = page;
    }
    // An empty stream, or one whose pages stop before an end-of-stream page, is not whole.
    if (!previous || !previous->endOfStream)
        return std::nullopt;
    return previous->granule;
}
