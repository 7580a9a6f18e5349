#pragma once

#include <atomic>

// How tracks join and how loud they play: the crossfade between tracks and the loudness target.
// Per instance, saved with the project. Written by any thread (editor, state restore, renderer),
// read by the audio thread at each track's start.
struct MixSettings
{
    // The ramp at every seam of the transport (pause, resume, jumps, loop seams, a track chosen
    // while one plays); 0 = hard cuts, as in versions before the ramps.
    std::atomic<float> seamRampSeconds{0.005f};

    // Seconds by which the next track starts before the current one ends; 0 = none (the gap
    // `delay` applies instead).
    std::atomic<float> crossfadeSeconds{0.0f};
    // When on, each measured track plays with the gain that brings it to targetLufs, limited so that
    // its true peak stays at or below LoudnessGain::ceilingDbtp.
    std::atomic<bool> targetEnabled{false};
    std::atomic<float> targetLufs{-16.0f};
};
