/*
 * Tests OggPageChain on a real encoded file and on raw bytes. lastGranuleOfWholeStream must give
 * the final granule position only when every page is present, in order and intact, and the data
 * ends exactly at the last page; each kind of damage here gives none. checksum must match a known
 * check value and must chain, so that passing a prefix's checksum as the start value continues
 * over the rest. The helpers walk page headers through their segment tables to place the damage.
 */
#include "media/OggPageChain.h"
#include "support/SndfileFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
// Where the n-th page starts.
size_t pageStart(const juce::MemoryBlock& bytes, int n)
{
    // Walks page by page from byte 0. Header byte 26 is the segment count, and the lacing values
    // from byte 27 on sum to the body size, so each page spans 27 + segments + body bytes. Nothing
    // is bounds-checked, so n must not exceed the number of pages.
    size_t at = 0;
    for (int page = 0; page < n; ++page)
    {
        const auto* header = static_cast<const juce::uint8*>(bytes.getData()) + at;
        size_t body = 0;
        for (int i = 0; i < header[26]; ++i)
            body += header[27 + i];
        at += 27 + (size_t)header[26] + body;
    }
    return at;
}

size_t lastPageStart(const juce::MemoryBlock& bytes)
{
    // Counts pages until the next start reaches the end of the data, then returns where the last
    // page begins. Each step walks again from the start.
    int pages = 0;
    while (pageStart(bytes, pages + 1) < bytes.getSize())
        ++pages;
    return pageStart(bytes, pages);
}

void recomputeChecksum(juce::MemoryBlock& bytes, int page)
{
    const auto start = pageStart(bytes, page);
    const auto size = pageStart(bytes, page + 1) - start;
    auto* data = static_cast<juce::uint8*>(bytes.getData()) + start;
    // The checksum field, bytes 22 to 25, is zeroed before summing because the sum is taken over
    // the page with that field zero. The result is then stored least significant byte first.
    std::fill(data + 22, data + 26, (juce::uint8)0);
    const auto sum = OggPageChain::checksum(data, size);
    for (int i = 0; i < 4; ++i)
        data[22 + i] = (juce::uint8)(sum >> (8 * i));
}

TEST(OggPageChain, OnlyAWholeStreamGivesItsLastGranule)
{
    // Noise makes the encoder spend bits: many pages.
    const fixtures::SampleGenerator noisyTone = [](int, juce::int64 i)
    {
        return (float)(0.3 * std::sin((double)i * 0.05) +
                       0.2 * ((double)((i * 2654435761u) >> 20 & 0xfff) / 4096.0 - 0.5));
    };
    fixtures::TempFolder temp;
    const auto file = temp.file("whole.ogg");
    // The last granule of the undamaged stream is expected to equal exactly this frame count.
    constexpr juce::int64 frames = 200003;
    ASSERT_TRUE(fixtures::writeCompressedFile(file, 44100.0, 1, frames, noisyTone));
    juce::MemoryBlock whole;
    ASSERT_TRUE(file.loadFileAsData(whole));

    // Each damage works on a fresh copy of the file, and only the untouched copy counts as whole.
    // A flipped bit breaks page 5's checksum. A removed page, or a sequence number raised with a
    // matching checksum, breaks the numbering. Cutting the end, dropping the last page or
    // appending bytes changes how the stream ends.
    const struct
    {
        const char* what;
        std::function<void(juce::MemoryBlock&)> damage;
        bool whole;
    } cases[] = {
        {"as written", [](juce::MemoryBlock&) {}, true},
        {"one bit flipped in a page's audio", [](juce::MemoryBlock& b) { b[pageStart(b, 5) + 100] ^= 0x10; },
         false},
        {"a page taken out",
         [](juce::MemoryBlock& b) { b.removeSection(pageStart(b, 5), pageStart(b, 6) - pageStart(b, 5)); },
         false},
        {"a page renumbered, its checksum made to match",
         [](juce::MemoryBlock& b)
         {
             // Byte 18 is the lowest byte of the page sequence number, so this raises page 5's
             // number by one. The recomputed checksum then makes only the numbering wrong.
             b[pageStart(b, 5) + 18] = (char)(b[pageStart(b, 5) + 18] + 1);
             recomputeChecksum(b, 5);
         },
         false},
        {"the last page cut short", [](juce::MemoryBlock& b) { b.setSize(b.getSize() - 10); }, false},
        {"the last page gone", [](juce::MemoryBlock& b) { b.setSize(lastPageStart(b)); }, false},
        {"bytes after the last page", [](juce::MemoryBlock& b) { b.append("junk", 4); }, false},
        {"empty", [](juce::MemoryBlock& b) { b.setSize(0); }, false},
    };
    for (const auto& c : cases)
    {
        auto bytes = whole;
        c.damage(bytes);
        juce::MemoryInputStream stream(bytes, false);
        const auto granule = OggPageChain::lastGranuleOfWholeStream(stream);
        EXPECT_EQ(granule.has_value(), c.whole) << c.what;
        if (c.whole)
        {
            EXPECT_EQ(granule.value_or(-1), frames) << c.what;
        }
    }
}
} // namespace

namespace
{
TEST(OggPageChain, ChecksumIsOggsWhateverTheLengthAndHowTheBytesAreSplit)
{
    const juce::String text = "123456789";
    const auto* bytes = reinterpret_cast<const juce::uint8*>(text.toRawUTF8());
    // Polynomial 0x04c11db7, no reflection, starting at zero, nothing xored at the end.
    EXPECT_EQ(OggPageChain::checksum(bytes, 9), 0x89a1897fu);

    // The 257 random bytes are split at several places, including 0 and 257 where one part is
    // empty. Checksumming the tail with the head's checksum as the start value must equal the
    // checksum of the whole block.
    juce::Random random(3);
    juce::MemoryBlock block(257);
    for (size_t i = 0; i < block.getSize(); ++i)
        block[i] = (char)random.nextInt(256);
    const auto* data = static_cast<const juce::uint8*>(block.getData());
    const auto whole = OggPageChain::checksum(data, block.getSize());
    for (size_t split : {0, 1, 7, 8, 9, 100, 256, 257})
        EXPECT_EQ(OggPageChain::checksum(data + split, block.getSize() - split,
                                         OggPageChain::checksum(data, split)),
                  whole)
            << split;
}
} // namespace
