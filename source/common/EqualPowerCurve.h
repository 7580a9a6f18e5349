#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

// The gain curves of every fade, ramp and crossfade: a quarter sine and cosine, so that two
// uncorrelated signals faded against each other keep their summed power (sin² + cos² = 1).
// Real-time safe.
struct EqualPowerCurve
{
    // 0 at progress 0, 1 at progress 1 (progress is clamped).
    static float rising(double progress) noexcept
    {
        return (float)std::sin(juce::jlimit(0.0, 1.0, progress) * juce::MathConstants<double>::halfPi);
    }

    // 1 at progress 0, 0 at progress 1.
    static float falling(double progress) noexcept { return rising(1.0 - progress); }
};
