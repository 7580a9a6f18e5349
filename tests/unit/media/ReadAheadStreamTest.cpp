/*
 * Checks that a ReadAheadStream with 1024-byte blocks over a 10000-byte memory stream returns the
 * source's exact bytes for reads at the start, across a block boundary, backwards, longer than a
 * block and past the end, even though the source is moved before each read; it also checks the end
 * state, refused positions and total length.
 */
#include "media/ReadAheadStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
TEST(ReadAheadStream, GivesTheSourcesBytesWhereverItIsReadAndWhateverMovedTheSource)
{
    std::vector<char> bytes(10000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = (char)(i * 7 + i / 251);
    juce::MemoryInputStream source(bytes.data(), bytes.size(), false);
    ReadAheadStream stream(source, 1024);

    const struct
    {
        const char* what;
        juce::int64 position;
        int count;
        int expected;
    } reads[] = {
        {"a few bytes at the start", 0, 4, 4},
        {"across a block's end", 1020, 10, 10},
        {"back into an earlier block", 3, 100, 100},
        {"more than a block", 2000, 3000, 3000},
        {"up to the end", 9990, 50, 10},
        {"at the end", 10000, 5, 0},
    };
    for (const auto& r : reads)
    {
        SCOPED_TRACE(r.what);
        // Another reader of the source moves it between our reads.
        source.setPosition(5555);
        ASSERT_TRUE(stream.setPosition(r.position));
        std::vector<char> got((size_t)r.count + 1, 0);
        EXPECT_EQ(stream.read(got.data(), r.count), r.expected);
        EXPECT_EQ(stream.getPosition(), r.position + r.expected);
        for (int i = 0; i < r.expected; ++i)
            ASSERT_EQ(got[(size_t)i], bytes[(size_t)r.position + (size_t)i]) << i;
    }
    EXPECT_TRUE(stream.isExhausted());
    EXPECT_FALSE(stream.setPosition(10001));
    EXPECT_FALSE(stream.setPosition(-1));
    EXPECT_EQ(stream.getTotalLength(), 10000);
}
} // namespace
