#pragma once

#include <cmath>
#include <limits>

// A point that a file may or may not have (a hot cue, the segue, the intro's end): a time in
// seconds, or "not set", kept as NaN. A negative time, from a hand-edited file or a caller that
// clears by passing -1, means "not set" as well, and so does an infinity: no track reaches it.
//
// Threads: pure functions; any thread.
namespace OptionalPoint
{
inline constexpr float unset = std::numeric_limits<float>::quiet_NaN();

inline bool isSet(float seconds) noexcept
{
    return seconds >= 0.0f && std::isfinite(seconds);
}

// What a point holds once read: the time, or NaN for every way of saying "not set".
inline float normalised(float seconds) noexcept
{
    return isSet(seconds) ? seconds : unset;
}

// Both unset, or both set to the same time (NaN never equals itself, so == cannot tell).
inline bool same(float a, float b) noexcept
{
    return isSet(a) ? isSet(b) && a == b : !isSet(b);
}
} // namespace OptionalPoint
