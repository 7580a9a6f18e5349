#pragma once

#include "streaming/ResamplingQuality.h"
#include "streaming/StreamRole.h"

#include <juce_core/juce_core.h>

#include <array>

// When the audio thread wakes the track loader. The loader plans for what it saw on its last pass;
// the audio thread compares that with what it sees at the start of each block, and wakes the
// loader only when the plan no longer covers it:
//  - a role names another stream (a track starts, a crossfade begins or ends);
//  - a role's position has moved wakeAfterSeconds from where the loader planned for it (the
//    read-ahead is used up step by step, and a jump the engine made by itself lands far away);
//  - the host's rate or the resampling quality changed, or its blocks grew.
// A block that played with audio missing wakes it too (see TrackStreamer::noteMissingFrames). A
// paused player, or one without a track, never wakes it.
//
// Pure: no thread of its own.
struct LoaderWakeRule
{
    struct Role
    {
        const void* stream = nullptr;
        juce::int64 position = 0;
        float fileSampleRate = 0.0f;
    };

    struct View
    {
        float hostRate = 0.0f;
        int blockSize = 0;
        ResamplingQuality quality = ResamplingQuality::standard;
        std::array<Role, numStreamRoles> roles{};
    };

    static bool needsLoader(const View& planned, const View& now, double wakeAfterSeconds) noexcept;
};
