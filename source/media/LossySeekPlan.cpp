#include "media/LossySeekPlan.h"

namespace
{
// The grid point at or before `frame`.
juce::int64 gridPointAtOrBefore(juce::int64 frame, const LossySeekPlan::Grid& grid)
{
    const auto period = juce::jmax((juce::int64)1, grid.period);
    auto remainder = (frame + grid.offset) % period;
    if (remainder < 0)
        remainder += period;
    return frame - remainder;
}
} // namespace

LossySeekPlan LossySeekPlan::choose(juce::int64 target, juce::int64 decoderPosition, juce::int64 length,
                                    const Grid& grid)
{
    if (!grid.seeks)
        return {target >= decoderPosition ? From::decoderPosition : From::fileStart, 0};

    const auto seekPoint =
        gridPointAtOrBefore(juce::jmin(target - grid.preRoll, length - 2 * grid.preRoll), grid);
    // Ahead, and no further than a seek would start anyway: decoding on costs no more.
    if (target >= decoderPosition && decoderPosition >= seekPoint)
        return {From::decoderPosition, 0};
    if (seekPoint <= 0)
        return {From::fileStart, 0};
    return {From::seekPoint, seekPoint};
}

juce::int64 LossySeekPlan::preRollFor(double sampleRate)
{
    return juce::jmax((juce::int64)16384, (juce::int64)(sampleRate / 2.0));
}
