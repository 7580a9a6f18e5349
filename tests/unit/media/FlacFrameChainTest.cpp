/*
 * Writes a stereo 44.1 kHz compressed file of 100003 frames through the fixtures, loads its bytes,
 * damages a copy in one way per case and runs FlacFrameChain::totalSamplesOfWholeStream on it.
 * Only the bytes as written may yield a value, and that value must equal the frames written. A
 * flipped bit, a removed stretch, a cut, trailing bytes, a changed or cleared total, a wrong
 * signature or empty input must each yield none.
 */
#include "media/FlacFrameChain.h"
#include "support/SndfileFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
TEST(FlacFrameChain, OnlyAWholeStreamGivesItsRecordedTotal)
{
    // A repeatable signal: a 0.3 sine plus noise from 12 bits of a hash of index and channel,
    // scaled into [-0.1, 0.1).
    const fixtures::SampleGenerator noisyTone = [](int channel, juce::int64 i)
    {
        const auto noise =
            (double)(((juce::uint64)i * 2654435761u + (juce::uint64)channel * 977u) >> 20 & 0xfff);
        return (float)(0.3 * std::sin((double)i * 0.03) + 0.2 * (noise / 4096.0 - 0.5));
    };
    fixtures::TempFolder temp;
    const auto file = temp.file("whole.flac");
    constexpr juce::int64 frames = 100003;
    ASSERT_TRUE(fixtures::writeCompressedFile(file, 44100.0, 2, frames, noisyTone));
    juce::MemoryBlock whole;
    ASSERT_TRUE(file.loadFileAsData(whole));
    // STREAMINFO's total: the low 36 bits of the eight bytes at 4 + 4 + 10.
    constexpr size_t totalAt = 8 + 10 + 4;

    // 100003 is 0x186A3, so raising the total's lowest byte, at totalAt + 3, from 0xA3 to 0xA4
    // adds exactly one frame with no carry.
    const struct
    {
        const char* what;
        std::function<void(juce::MemoryBlock&)> damage;
        bool whole;
    } cases[] = {
        {"as written", [](juce::MemoryBlock&) {}, true},
        {"one bit flipped in the middle", [](juce::MemoryBlock& b) { b[b.getSize() / 2] ^= 0x04; }, false},
        {"one bit flipped in the last bytes", [](juce::MemoryBlock& b) { b[b.getSize() - 3] ^= 0x01; },
         false},
        {"a stretch taken out",
         [](juce::MemoryBlock& b) { b.removeSection(b.getSize() / 3, b.getSize() / 10); }, false},
        {"cut short", [](juce::MemoryBlock& b) { b.setSize(b.getSize() * 9 / 10); }, false},
        {"bytes after the last frame", [](juce::MemoryBlock& b) { b.append("TAGjunk", 7); }, false},
        {"a total one frame more", [](juce::MemoryBlock& b) { b[totalAt + 3] = (char)(b[totalAt + 3] + 1); },
         false},
        {"no total",
         [](juce::MemoryBlock& b)
         {
             // Clearing these four bytes and then the low four bits of the byte before clears all
             // 36 bits, so the recorded total reads 0.
             std::fill(b.begin() + totalAt, b.begin() + totalAt + 4, (char)0);
             b[totalAt - 1] = (char)(b[totalAt - 1] & 0xf0);
         },
         false},
        {"not FLAC", [](juce::MemoryBlock& b) { b[0] = 'x'; }, false},
        {"empty", [](juce::MemoryBlock& b) { b.setSize(0); }, false},
    };
    for (const auto& c : cases)
    {
        auto bytes = whole;
        c.damage(bytes);
        juce::MemoryInputStream stream(bytes, false);
        const auto total = FlacFrameChain::totalSamplesOfWholeStream(stream);
        EXPECT_EQ(total.has_value(), c.whole) << c.what;
        if (c.whole)
        {
            EXPECT_EQ(total.value_or(-1), frames) << c.what;
        }
    }
}
} // namespace
