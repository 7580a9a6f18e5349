#include "common/FrameIndex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

// A frame named by a file (a marker) becomes a time of seconds in a float, as positions are kept,
// and back: it comes back as the same frame wherever a float time is fine enough to name every
// frame, and as the nearest frame it can name beyond (from 256 s on at 44.1 kHz).
TEST(FrameIndexSeconds, AFramesTimeLandsOnThatFrame)
{
    const float rates[] = {44100.0f, 48000.0f, 8000.0f, 22050.0f, 96000.0f, 11025.5f, 192000.0f};
    constexpr juce::int64 huge = (juce::int64)1 << 40;
    for (const auto rate : rates)
    {
        int missed = 0;
        int exactOnes = 0;
        juce::Random random(42);
        for (int i = 0; i < 30000; ++i)
        {
            // Every frame of the first ten thousand, then spread up to 2^24 frames and up to 2^32.
            const auto frame = i < 10000   ? (juce::int64)i
                               : i < 20000 ? (juce::int64)random.nextInt(1 << 24)
                                           : (juce::int64)(random.nextInt64() & 0xffffffffLL);
            const auto seconds = FrameIndex::secondsOf(frame, rate);
            const auto landed = FrameIndex::fromSeconds(seconds, rate, huge);
            // How far one float step of the time moves the frame.
            const auto time = (float)((double)frame / rate);
            const auto step =
                (double)rate * (double)(std::nextafter(time, std::numeric_limits<float>::max()) - time);
            const auto allowed = step <= 1.0 ? 0LL : (long long)std::ceil(step);
            exactOnes += allowed == 0 ? 1 : 0;
            if (std::llabs(landed - frame) > allowed)
                ++missed;
        }
        EXPECT_EQ(missed, 0) << rate;
        EXPECT_GT(exactOnes, 10000) << rate;
    }

    EXPECT_EQ(FrameIndex::secondsOf(0, 44100.0f), 0.0f);
    EXPECT_EQ(FrameIndex::secondsOf(-5, 44100.0f), 0.0f);
    EXPECT_EQ(FrameIndex::secondsOf(100, 0.0f), 0.0f);
}
