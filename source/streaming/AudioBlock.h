#pragma once

// A fixed-size block of stereo float, the unit in which the track loader hands audio to the player:
// a block of a file at the file's rate (TrackStream) or of a resampled run at the host's rate
// (ResampledRun). Allocated and recycled by the decoding owner (BlockPool), read by the player.
struct AudioBlock
{
    static constexpr int shift = 13;
    static constexpr int frames = 1 << shift;

    float samples[2][frames];
};
