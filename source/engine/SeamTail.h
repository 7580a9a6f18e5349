#pragma once

#include "streaming/StreamAccess.h"

#include <array>
#include <vector>

// The old audio at a seam: when the heard audio jumps (a pause, a resume, CUE, a drag, a loop
// seam, another track chosen while one plays), the few milliseconds that would have followed are
// rendered here before the jump, and then fade out (equal-power) over the first frames after it,
// while the new audio ramps in. The two overlap rather than meet at silence.
//
// Threads: the audio thread (the one that calls processBlock) only. The tail's own storage is
// allocated at construction, so mixInto never allocates or blocks, and neither does capture while
// the host plays in real time (RealtimeStreamAccess renders only what the loader prepared). In an
// exact run (a bounce, the renderer, tests) capture renders through ExactStreamAccess: blocks the
// loader has not decoded yet are decoded there and then on the calling thread, under the loader's
// lock, reading the file and possibly allocating (pool blocks, the resampler's buffer).
class SeamTail
{
public:
    // The ramp's length at any host rate we accept (5 ms at 192 kHz is 960 frames).
    static constexpr int maxFrames = 2048;

    SeamTail();

    // A ramp's length in output frames at the host's rate; 0 for none (hard cuts).
    static int rampFramesFor(float seconds, float hostRate) noexcept;

    // Renders numFrames (at most maxFrames) of the stream from where it is through `access`
    // (advancing it), scaled by `gain`; what an earlier tail still had to play is mixed in, so that
    // two quick jumps do not step either.
    void capture(StreamAccess& access, TrackStream& stream, float gain, int numFrames) noexcept;
    // Adds the next part of the tail, fading, to the first two channels from startFrame.
    void mixInto(juce::AudioBuffer<float>& buffer, int startFrame, int numFrames) noexcept;
    bool isActive() const noexcept { return played < length; }
    void clear() noexcept { played = length = 0; }

private:
    std::vector<float> storage;
    // The tail, and where a capture renders before the tail is replaced.
    std::array<float*, 2> channels{};
    std::array<float*, 2> scratch{};
    int length = 0;
    int played = 0;
};
