#pragma once

#include <cmath>

// The gain that brings a measured track to a loudness target, limited so that its true peak stays
// at or below the ceiling. Real-time safe.
struct LoudnessGain
{
    static constexpr float ceilingDbtp = -1.0f;

    // Below this a track is silence to R128 (its absolute gate): there is nothing to match.
    static constexpr float silentBelowLufs = -70.0f;

    // In decibels; 0 for a track that was not measured (NaN) or is silent.
    static float decibelsFor(float integratedLufs, float truePeakDb, float targetLufs) noexcept
    {
        if (!std::isfinite(integratedLufs) || !std::isfinite(targetLufs) || integratedLufs < silentBelowLufs)
            return 0.0f;
        auto gain = targetLufs - integratedLufs;
        if (std::isfinite(truePeakDb) && truePeakDb + gain > ceilingDbtp)
            gain = ceilingDbtp - truePeakDb;
        return gain;
    }

    static float linearFor(float integratedLufs, float truePeakDb, float targetLufs) noexcept
    {
        const auto decibels = decibelsFor(integratedLufs, truePeakDb, targetLufs);
        return decibels == 0.0f ? 1.0f : std::pow(10.0f, decibels / 20.0f);
    }
};
