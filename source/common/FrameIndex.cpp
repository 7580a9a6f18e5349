#include "common/FrameIndex.h"

#include <cmath>
#include <limits>

juce::int64 FrameIndex::fromSeconds(float seconds, float frameRate, juce::int64 totalFrames) noexcept
{
    // Widening the float product to double is exact, so nothing changes for a point in range.
    return clampToLength((double)(seconds * frameRate), totalFrames);
}

juce::int64 FrameIndex::fromSeconds(double seconds, double frameRate, juce::int64 totalFrames) noexcept
{
    return clampToLength(seconds * frameRate, totalFrames);
}

bool FrameIndex::isBeyondEnd(float seconds, float frameRate, juce::int64 totalFrames) noexcept
{
    return (double)(seconds * frameRate) > (double)totalFrames;
}

juce::int64 FrameIndex::clampToLength(double frames, juce::int64 totalFrames) noexcept
{
    // Written so that NaN fails the first test: it compares false with everything.
    if (!(frames > 0.0) || totalFrames <= 0)
        return 0;
    if (frames >= (double)totalFrames)
        return totalFrames;
    return (juce::int64)frames;
}

float FrameIndex::secondsOf(juce::int64 frame, float frameRate) noexcept
{
    if (frame <= 0 || !(frameRate > 0.0f))
        return 0.0f;
    const auto exact = (float)((double)frame / (double)frameRate);
    const auto distance = [frame, frameRate](float seconds)
    {
        const auto landed = (double)(seconds * frameRate);
        return std::abs((landed >= 0.0 ? std::floor(landed) : 0.0) - (double)frame);
    };

    // Each float step moves the product by about one float step of the frame: a few steps either
    // way reach the frame when a float product can name it. The nearest time wins a tie.
    auto best = exact;
    auto up = exact;
    auto down = exact;
    for (int step = 0; step < 4 && distance(best) > 0.0; ++step)
    {
        up = std::nextafter(up, std::numeric_limits<float>::max());
        down = std::nextafter(down, 0.0f);
        for (const auto candidate : {up, down})
            if (distance(candidate) < distance(best))
                best = candidate;
    }
    return best;
}
