#include "engine/ShowCountdown.h"

#include "engine/TrackJoin.h"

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
// follows it, or the next one starts over its end (a crossfade, a gap below 0), as the engine joins
// them (TrackJoin). Below 0, the cue's overrun eats into the gap.
double untilNextStarts(double secondsLeft, const ShowCountdown::Row& row, const ShowCountdown::Row& next,
                       double gapSeconds, double crossfadeSeconds)
{
    // The file's own segue wins over the list's join, while it lies inside what the track plays.
    if (std::isfinite(row.segueSeconds) && row.segueSeconds > startOf(row) && row.segueSeconds < endOf(row))
        return std::max(0.0, secondsLeft - (endOf(row) - row.segueSeconds));
    const auto join = TrackJoin::between(crossfadeSeconds, gapSeconds, endOf(row) - startOf(row),
                                         endOf(next) - startOf(next));
    if (join.overlapSeconds > 0.0)
        return std::max(0.0, secondsLeft - join.overlapSeconds);
    return std::max(0.0, secondsLeft + join.gapSeconds);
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

    const auto& current = rows[(size_t)currentIndex];
    const auto position = std::isnan(positionSeconds) ? startOf(current) : std::max(0.0, positionSeconds);
    times.trackSecondsLeft = std::max(0.0, endOf(current) - position);
    if (std::isfinite(current.introSeconds))
        times.introSecondsLeft = std::max(0.0, std::min(current.introSeconds, endOf(current)) - position);

    const auto stopRow = stopRowFrom(rows, currentIndex);
    times.stopKind = rows[(size_t)stopRow].stopAfter ? StopKind::stopMark : StopKind::listEnd;
    if (stopRow == currentIndex)
    {
        times.stopSecondsLeft = times.trackSecondsLeft;
        return times;
    }

    auto total = untilNextStarts(times.trackSecondsLeft, current, rows[(size_t)currentIndex + 1], gapSeconds,
                                 crossfadeSeconds);
    for (auto i = currentIndex + 1; i < stopRow; ++i)
    {
        const auto& row = rows[(size_t)i];
        total += untilNextStarts(endOf(row) - startOf(row), row, rows[(size_t)i + 1], gapSeconds,
                                 crossfadeSeconds);
    }
    const auto& last = rows[(size_t)stopRow];
    times.stopSecondsLeft = total + std::max(0.0, endOf(last) - startOf(last));
    return times;
}
