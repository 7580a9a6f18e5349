// The lock-free resampler against the JUCE chain it replaces (a positionable source into a
// ResamplingAudioSource): the same input, block sizes and jumps must give the same samples, bit for
// bit, so that playback sounds exactly as it did.
#include "streaming/StreamResampler.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
constexpr int inputFrames = 60000;

juce::AudioBuffer<float> noise(unsigned seed)
{
    juce::AudioBuffer<float> buffer(2, inputFrames);
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-0.9f, 0.9f);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < inputFrames; ++i)
            buffer.setSample(channel, i, value(random));
    return buffer;
}

// Our resampler reading the same buffer through its pull callback, with a cursor like a track's.
struct Ours
{
    Ours(const juce::AudioBuffer<float>& sourceToRead, double ratio, int capacity)
        : source(sourceToRead)
        , resampler(ratio, capacity)
    {
    }

    void render(juce::AudioBuffer<float>& out, int numSamples)
    {
        float* dest[2] = {out.getWritePointer(0), out.getWritePointer(1)};
        resampler.process(dest, 2, numSamples,
                          [this](float* left, float* right, int count)
                          {
                              for (int i = 0; i < count; ++i, ++cursor)
                              {
                                  const bool inside = cursor >= 0 && cursor < source.getNumSamples();
                                  left[i] = inside ? source.getSample(0, (int)cursor) : 0.0f;
                                  right[i] = inside ? source.getSample(1, (int)cursor) : 0.0f;
                              }
                          });
    }

    const juce::AudioBuffer<float>& source;
    StreamResampler resampler;
    juce::int64 cursor = 0;
};

int mismatches(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int numSamples)
{
    int count = 0;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < numSamples; ++i)
            if (a.getSample(channel, i) != b.getSample(channel, i))
                ++count;
    return count;
}

struct Case
{
    double ratio;
    int maxBlock;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << "ratio " << c.ratio << ", blocks up to " << c.maxBlock;
}

class StreamResamplerEquivalence : public ::testing::TestWithParam<Case>
{
};
} // namespace

// Blocks of varying size (never above what was prepared, where JUCE would resize its buffer) with
// jumps of the read position between blocks, as loops, restarts and drags make them.
TEST_P(StreamResamplerEquivalence, MatchesJuceBitForBitAcrossBlocksAndJumps)
{
    const auto param = GetParam();
    auto input = noise(17);

    juce::MemoryAudioSource memory(input, false, false);
    juce::ResamplingAudioSource juceChain(&memory, false, 2);
    juceChain.setResamplingRatio(param.ratio);
    juceChain.prepareToPlay(param.maxBlock, 44100.0);

    Ours ours(input, param.ratio, juce::roundToInt(param.maxBlock * param.ratio) + 32);

    std::mt19937 random(99);
    juce::AudioBuffer<float> expected(2, param.maxBlock), actual(2, param.maxBlock);
    for (int block = 0; block < 400; ++block)
    {
        if (block % 37 == 36)
        {
            const auto to = std::uniform_int_distribution<int>(0, inputFrames + 1000)(random);
            memory.setNextReadPosition(to);
            ours.cursor = to;
        }
        const auto numSamples = std::uniform_int_distribution<int>(1, param.maxBlock)(random);
        expected.clear();
        actual.clear();
        juceChain.getNextAudioBlock(juce::AudioSourceChannelInfo(&expected, 0, numSamples));
        ours.render(actual, numSamples);
        ASSERT_EQ(mismatches(expected, actual, numSamples), 0) << "block " << block;
        ASSERT_EQ(ours.cursor, memory.getNextReadPosition()) << "block " << block;
    }
}

INSTANTIATE_TEST_SUITE_P(Ratios, StreamResamplerEquivalence,
                         ::testing::Values(Case{1.0, 512},                // same rate
                                           Case{44100.0 / 48000.0, 480},  // up, filtered after
                                           Case{48000.0 / 44100.0, 441},  // down, filtered before
                                           Case{96000.0 / 44100.0, 256},  // far down
                                           Case{22050.0 / 96000.0, 1024}, // far up
                                           Case{1.00005, 64}));           // within JUCE's unfiltered band

// A block larger than the ring was sized for is split instead of growing the ring (no allocation
// in a real-time run); what is heard stays the same, only the read-ahead differs.
TEST(StreamResampler, SplitsOversizedBlocksWithoutChangingTheOutput)
{
    auto input = noise(5);
    const double ratio = 48000.0 / 44100.0;
    Ours small(input, ratio, 100);
    Ours large(input, ratio, 10000);
    ASSERT_LT(small.resampler.getMaxFramesPerCall(), 2048);

    juce::AudioBuffer<float> a(2, 2048), b(2, 2048);
    for (int block = 0; block < 10; ++block)
    {
        small.render(a, 2048);
        large.render(b, 2048);
        ASSERT_EQ(mismatches(a, b, 2048), 0) << "block " << block;
    }
}

// A non-real-time run may meet a block larger than the ring: growing keeps the buffered frames in
// order, where JUCE's own resize would scramble a ring that had wrapped.
TEST(StreamResampler, GrowingKeepsTheBufferedFrames)
{
    auto input = noise(8);
    const double ratio = 0.75;
    Ours grown(input, ratio, 80);
    Ours roomy(input, ratio, 10000);

    juce::AudioBuffer<float> a(2, 3000), b(2, 3000);
    for (const int numSamples : {50, 61, 3000, 7, 2999})
    {
        grown.resampler.ensureCapacityFor(numSamples);
        grown.render(a, numSamples);
        roomy.render(b, numSamples);
        ASSERT_EQ(mismatches(a, b, numSamples), 0) << numSamples;
        ASSERT_EQ(grown.cursor, roomy.cursor);
    }
}
