/*
 * Tests NonFiniteSamples: silence is given a start frame, a count and a left and a right buffer,
 * and it zeroes the NaN and infinite samples in them. getCount totals the bad samples of the file,
 * counting each frame and channel once however often and in whatever order it is read. A mono
 * file's right channel repeats its left, and only the first two channels of a wider file count.
 */
#include "streaming/NonFiniteSamples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
struct Bad
{
    juce::int64 frame;
    // The value 2 marks the frame bad on both channels.
    int channel; // 0 left, 1 right, 2 both
};

// A file whose samples tell their frame and channel, except the bad ones.
float fileSample(juce::int64 frame, int channel, const std::vector<Bad>& bad)
{
    // The kind of bad value depends on the frame modulo 3: frame 3 gives NaN, 4 gives +inf and 5
    // gives -inf, so the second case covers all three.
    for (const auto& b : bad)
        if (b.frame == frame && (b.channel == channel || b.channel == 2))
            return frame % 3 == 0   ? std::numeric_limits<float>::quiet_NaN()
                   : frame % 3 == 1 ? std::numeric_limits<float>::infinity()
                                    : -std::numeric_limits<float>::infinity();
    // Finite samples encode their frame and channel, so a sample that is shifted or comes from the
    // wrong channel fails the comparison.
    return 0.001f * (float)frame + (float)channel;
}
} // namespace

TEST(NonFiniteSamples, SilencesThemAndCountsEachSampleOfTheFileOnce)
{
    struct Read
    {
        juce::int64 start;
        int count;
    };
    struct Case
    {
        const char* name;
        int fileChannels;
        std::vector<Bad> bad;
        std::vector<Read> reads;
        juce::int64 expected;
    };
    // For example, in "read again" frame 3 left plus frame 5 on both channels make 3 samples, and
    // a second read of the same frames still counts 3; the mono case counts frames 3 and 9 once
    // each because its right channel is a copy.
    const Case cases[] = {
        {"none", 2, {}, {{0, 64}}, 0},
        {"NaN, +inf and -inf on either channel", 2, {{3, 0}, {4, 1}, {5, 2}}, {{0, 64}}, 4},
        {"read again", 2, {{3, 0}, {5, 2}}, {{0, 64}, {0, 64}}, 3},
        {"a mono file's right channel is its copy", 1, {{3, 2}, {9, 2}}, {{0, 64}}, 2},
        {"more channels than two: the first two", 6, {{3, 2}}, {{0, 64}}, 2},
        {"overlapping reads", 2, {{5, 0}, {8, 1}}, {{0, 6}, {4, 6}}, 2},
        {"backwards", 2, {{2, 0}, {7, 0}}, {{5, 5}, {0, 5}}, 2},
        {"gaps filled later", 2, {{1, 0}, {4, 1}, {7, 0}}, {{0, 3}, {6, 3}, {2, 5}, {0, 9}}, 3},
        {"blocks far apart, then between",
         2,
         {{100, 0}, {5000, 1}, {2500, 0}},
         {{4096, 1024}, {0, 1024}, {2048, 1024}, {0, 8192}},
         3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        NonFiniteSamples samples(c.fileChannels);
        for (const auto& read : c.reads)
        {
            std::vector<float> left((size_t)read.count), right((size_t)read.count);
            for (int i = 0; i < read.count; ++i)
            {
                left[(size_t)i] = fileSample(read.start + i, 0, c.bad);
                // For a mono file the right buffer is read from channel 0 as well.
                right[(size_t)i] = fileSample(read.start + i, c.fileChannels == 1 ? 0 : 1, c.bad);
            }
            samples.silence(read.start, read.count, left.data(), right.data());
            for (int i = 0; i < read.count; ++i)
            {
                const auto frame = read.start + i;
                const auto expectedLeft = fileSample(frame, 0, c.bad);
                const auto expectedRight = fileSample(frame, c.fileChannels == 1 ? 0 : 1, c.bad);
                // A bad sample must come back as exactly 0, and a finite one unchanged.
                ASSERT_EQ(left[(size_t)i], std::isfinite(expectedLeft) ? expectedLeft : 0.0f) << frame;
                ASSERT_EQ(right[(size_t)i], std::isfinite(expectedRight) ? expectedRight : 0.0f) << frame;
            }
        }
        EXPECT_EQ(samples.getCount(), c.expected);
    }
}
