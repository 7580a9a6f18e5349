#pragma once

#include <cmath>

// A sample that is not a number (NaN, infinity) plays as silence: everything that reads a file's
// samples for playing or measuring replaces it the same way.
struct FiniteSample
{
    static float orSilence(float sample) noexcept { return std::isfinite(sample) ? sample : 0.0f; }
};
