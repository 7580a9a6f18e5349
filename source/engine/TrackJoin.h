#pragma once

#include <algorithm>
#include <cmath>

// How one track joins the next: the silence between them, or how long the next one starts before
// this one's end and whether the two then cross-fade. A crossfade joins them with equal-power fades;
// a gap below 0 overlaps them as they are. An overlap never takes more than half of what either
// track plays from its cue: longer, a track would be faded out before it was ever faded in (tracks
// of 3 s under a crossfade of 10 s were never heard above a tenth of their level), or a short track
// would be skipped over entirely.
//
// Threads: a pure function; any thread (the engine calls it on the audio thread).
struct TrackJoin
{
    // Seconds of silence after the track (0 when they overlap).
    double gapSeconds = 0.0;
    // Seconds by which the next track starts before this one's end.
    double overlapSeconds = 0.0;
    // The overlap is a crossfade (else both play at their level).
    bool fades = false;
    // The overlap asked for was longer than the tracks allow.
    bool shortened = false;

    // The overlap the settings ask for: the crossfade, else a gap below 0; 0 for none.
    static double requestedOverlap(double crossfadeSeconds, double gapSeconds) noexcept
    {
        if (std::isfinite(crossfadeSeconds) && crossfadeSeconds > 0.0)
            return crossfadeSeconds;
        return std::isfinite(gapSeconds) && gapSeconds < 0.0 ? -gapSeconds : 0.0;
    }

    // `outgoingPlays` and `incomingPlays`: seconds each track plays from its cue; an incoming length
    // that is not known yet (0 or less) sets no limit.
    static TrackJoin between(double crossfadeSeconds, double gapSeconds, double outgoingPlays,
                             double incomingPlays) noexcept
    {
        TrackJoin join;
        const auto requested = requestedOverlap(crossfadeSeconds, gapSeconds);
        if (requested <= 0.0)
        {
            join.gapSeconds = std::isfinite(gapSeconds) ? std::max(0.0, gapSeconds) : 0.0;
            return join;
        }
        auto allowed = std::isfinite(outgoingPlays) ? std::max(0.0, outgoingPlays) / 2.0 : 0.0;
        if (std::isfinite(incomingPlays) && incomingPlays > 0.0)
            allowed = std::min(allowed, incomingPlays / 2.0);
        join.overlapSeconds = std::min(requested, allowed);
        join.fades = std::isfinite(crossfadeSeconds) && crossfadeSeconds > 0.0;
        join.shortened = join.overlapSeconds < requested;
        return join;
    }
};
