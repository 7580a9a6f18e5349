#pragma once

// A track's fades fitted into what it plays: when the fade-in and the fade-out together last longer
// than the stretch from the cue to the end, both are shortened in proportion so that they meet, and
// the track is heard at its level for an instant instead of never (a fade of an hour on a minute's
// track would keep it near silence).
//
// Threads: a pure function; any thread.
struct FadeFit
{
    struct Fades
    {
        double in = 0.0;
        double out = 0.0;
        bool operator==(const Fades& other) const noexcept { return in == other.in && out == other.out; }
    };

    // Lengths in any one unit (seconds or frames); negative ones count as none.
    static Fades fit(double fadeIn, double fadeOut, double playable) noexcept
    {
        fadeIn = fadeIn > 0.0 ? fadeIn : 0.0;
        fadeOut = fadeOut > 0.0 ? fadeOut : 0.0;
        playable = playable > 0.0 ? playable : 0.0;
        const auto total = fadeIn + fadeOut;
        if (total <= playable || total <= 0.0)
            return {fadeIn, fadeOut};
        const auto scale = playable / total;
        return {fadeIn * scale, fadeOut * scale};
    }

    static bool fits(double fadeIn, double fadeOut, double playable) noexcept
    {
        return fit(fadeIn, fadeOut, playable) ==
               Fades{fadeIn > 0.0 ? fadeIn : 0.0, fadeOut > 0.0 ? fadeOut : 0.0};
    }
};
