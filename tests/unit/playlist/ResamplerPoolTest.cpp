#include "playlist/ResamplerPool.h"

#include <gtest/gtest.h>
#include <soxr.h>

#include <array>
#include <random>
#include <vector>

// Runs reuse resamplers from the pool: a reused one must produce exactly what a new one does, or a
// rewound run (and an offline render) would no longer repeat sample for sample.
namespace
{
using Channels = std::array<std::vector<float>, 2>;

// A signal through the resampler (split channels, as runs feed it) in uneven chunks, then flushed:
// every output sample it makes, left then right.
std::vector<float> convert(soxr* resampler, const Channels& signal)
{
    std::vector<float> output;
    Channels out{std::vector<float>(4096), std::vector<float>(4096)};
    const auto length = signal[0].size();
    size_t done = 0;
    size_t chunk = 300;
    while (true)
    {
        const auto frames = std::min(chunk, length - done);
        const float* in[2] = {signal[0].data() + done, signal[1].data() + done};
        float* outs[2] = {out[0].data(), out[1].data()};
        size_t consumed = 0, produced = 0;
        const bool flush = frames == 0;
        EXPECT_EQ(soxr_process(resampler, flush ? nullptr : in, frames, &consumed, outs, 4096, &produced),
                  nullptr);
        for (size_t i = 0; i < produced; ++i)
        {
            output.push_back(out[0][i]);
            output.push_back(out[1][i]);
        }
        done += consumed;
        chunk = chunk * 7 % 1000 + 1;
        if (flush && produced == 0)
            return output;
    }
}
} // namespace

TEST(ResamplerPool, AReusedResamplerConvertsExactlyAsANewOne)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    Channels signal{std::vector<float>(44100), std::vector<float>(44100)};
    for (auto& channel : signal)
        for (auto& sample : channel)
            sample = noise(random);

    for (const auto quality : {ResamplingQuality::high, ResamplingQuality::veryHigh})
    {
        auto* first = ResamplerPool::acquire(44100, 48000, quality);
        ASSERT_NE(first, nullptr);
        const auto fresh = convert(first, signal);
        EXPECT_NEAR((double)fresh.size() / 2.0, 48000.0, 1.0);
        ResamplerPool::release(first, 44100, 48000, quality);

        // Another kind is never handed this one.
        auto* other = ResamplerPool::acquire(48000, 44100, quality);
        EXPECT_NE(other, first);

        auto* again = ResamplerPool::acquire(44100, 48000, quality);
        EXPECT_EQ(again, first) << "the idle resampler is reused";
        EXPECT_EQ(convert(again, signal), fresh);
        ResamplerPool::release(again, 44100, 48000, quality);
        ResamplerPool::release(other, 48000, 44100, quality);
    }
}
