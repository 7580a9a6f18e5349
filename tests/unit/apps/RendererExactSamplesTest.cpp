// Files at the output's rate and depth, with nothing that changes a sample (no gain, fades,
// crossfade or normalization), pass through the built renderer untouched.
#include "RendererProcess.h"
#include "support/AudioFixtures.h"
#include "support/WavBytes.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr int rate = 44100;

// Every extreme, a sweep over the whole range and random values, on two channels that differ.
std::vector<int> fullRangeIntegers(int bits)
{
    const int top = (1 << (bits - 1)) - 1;
    const int bottom = -top - 1;
    std::vector<int> left{bottom, top, bottom + 1, top - 1, -1, 0, 1, bottom, top};
    const auto step = juce::jmax(1, (1 << bits) / 65536);
    for (juce::int64 value = bottom; value <= top; value += step)
        left.push_back((int)value);
    juce::Random random(bits);
    for (int i = 0; i < 20000; ++i)
        left.push_back(bottom + (int)(random.nextInt64() & (((juce::int64)1 << bits) - 1)));

    std::vector<int> interleaved;
    for (size_t i = 0; i < left.size(); ++i)
    {
        interleaved.push_back(left[i]);
        interleaved.push_back(left[left.size() - 1 - i]);
    }
    return interleaved;
}

std::vector<float> fullRangeFloats()
{
    // No -0.0: the engine mixes into a cleared block, where it becomes 0.0.
    std::vector<float> samples{-1.0f, 1.0f, 0.0f, 1.0e-30f, -1.0e-30f, 0.999999f, 1.5f, -2.0f};
    juce::Random random(32);
    for (int i = 0; i < 60000; ++i)
        samples.push_back(random.nextFloat() * 2.0f - 1.0f);
    return samples;
}

bool isAllZero(const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}
} // namespace

TEST(RendererExactSamples, SamplesAtTheOutputsDepthComeBackByteForByte)
{
    struct Case
    {
        const char* name;
        int bits;
    };
    const Case cases[] = {{"16-bit PCM", 16}, {"24-bit PCM", 24}, {"32-bit float", 32}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        fixtures::TempFolder folder;
        const auto input = folder.file("input.wav");
        const auto samples = c.bits == 32 ? fixtures::floatSamples(fullRangeFloats())
                                          : fixtures::integerSamples(fullRangeIntegers(c.bits), c.bits);
        ASSERT_TRUE(fixtures::writeWav(input, 2, rate, c.bits, samples));

        const auto output = folder.file("output.wav");
        const auto run =
            runRenderer({input.getFullPathName(), "-o", output.getFullPathName(), "--rate",
                         juce::String(rate), "--bits", juce::String(c.bits), "--gain", "0", "--gap", "0"});
        ASSERT_EQ(run.exitCode, 0) << run.output;

        const auto written = fixtures::wavSampleBytes(output);
        ASSERT_GE(written.getSize(), samples.getSize());
        EXPECT_TRUE(juce::MemoryBlock(written.getData(), samples.getSize()) == samples);
        // What follows the file is the end of the last block: silence.
        EXPECT_TRUE(isAllZero(static_cast<const char*>(written.getData()) + samples.getSize(),
                              written.getSize() - samples.getSize()));
    }
}
