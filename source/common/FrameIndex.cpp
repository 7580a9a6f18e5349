#include "common/FrameIndex.h"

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
