/*
 * Compares the loader's planned view with the audio thread's current one, host settings first and
 * then role by role, and returns true at the first difference the plan does not cover.
 */
#include "streaming/LoaderWakeRule.h"

#include <cmath>

bool LoaderWakeRule::needsLoader(const View& planned, const View& now, double wakeAfterSeconds) noexcept
{
    // Only a larger block wakes the loader; a smaller one stays within what was planned.
    if (now.hostRate != planned.hostRate || now.quality != planned.quality ||
        now.blockSize > planned.blockSize)
        return true;

    for (size_t i = 0; i < now.roles.size(); ++i)
    {
        const auto& was = planned.roles[i];
        const auto& is = now.roles[i];
        if (is.stream != was.stream)
            return true;
        const auto distance = (double)std::llabs(is.position - was.position);
        // A role with no stream never wakes on distance; with wakeAfterSeconds 0.5 and a 44100 Hz
        // file, a move of 22050 frames wakes.
        if (is.stream != nullptr && distance >= wakeAfterSeconds * (double)is.fileSampleRate)
            return true;
    }
    return false;
}
