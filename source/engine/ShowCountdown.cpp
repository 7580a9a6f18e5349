#include "engine/ShowCountdown.h"

#include <algorithm>
#include <cmath>

namespace
{
double startOf(const ShowCountdown::Row& row)
{
    return std::isnan(row.cueSeconds) ? 0.0 : std::max(0.0, row.cueSeconds);
}

double endOf(const ShowCountdown::Row& row)
{
    return std::isfinite(row.endSeconds) ? std::max(0.0, row.endSeconds) : 0.0;
}

// From the moment a row has `secondsLeft` of its own to play until the next row starts: the gap
// follows it, or the crossfade starts the next one early. Below 0, the cue's overrun eats into the
// gap.
double untilNextStarts(double secondsLeft, double gapSeconds, double crossfadeSeconds)
{
    if (crossfadeSeconds > 0.0)
        return std::max(0.0, secondsLeft - crossfadeSeconds);
    return std::max(0.0, secondsLeft + gapSeconds);
}

// The first row at or after `from` that carries a stop mark, or the last row.
int stopRowFrom(const std::vector<ShowCountdown::Row>& rows, int from)
{
    for (auto i = from; i < (int)rows.size(); ++i)
        if (rows[(size_t)i].stopAfter)
            return i;
    return (int)rows.size() - 1;
}
} // namespace

ShowCountdown::Times ShowCountdown::compute(const std::vector<Row>& rows, int currentIndex,
                                            double positionSeconds, double gapSeconds,
                                            double crossfadeSeconds)
{
    Times times;
    if (currentIndex < 0 || currentIndex >= (int)rows.size())
        return times;
    times.hasTrack = true;

    const auto gap = std::isfinite(gapSeconds) ? std::max(0.0, gapSeconds) : 0.0;
    // NaN compares false, so it is no crossfade, as in the engine.
    const auto crossfade = crossfadeSeconds > 0.0 ? crossfadeSeconds : 0.0;

    const auto& current = rows[(size_t)currentIndex];
    const auto position = std::isnan(positionSeconds) ? startOf(current) : std::max(0.0, positionSeconds);
    times.trackSecondsLeft = std::max(0.0, endOf(current) - position);

    const auto stopRow = stopRowFrom(rows, currentIndex);
    times.stopKind = rows[(size_t)stopRow].stopAfter ? StopKind::stopMark : StopKind::listEnd;
    if (stopRow == currentIndex)
    {
        times.stopSecondsLeft = times.trackSecondsLeft;
        return times;
    }

    auto total = untilNextStarts(times.trackSecondsLeft, gap, crossfade);
    for (auto i = currentIndex + 1; i < stopRow; ++i)
    {
        const auto& row = rows[(size_t)i];
        total += untilNextStarts(endOf(row) - startOf(row), gap, crossfade);
    }
    const auto& last = rows[(size_t)stopRow];
    times.stopSecondsLeft = total + std::max(0.0, endOf(last) - startOf(last));
    return times;
}
