#pragma once

#include <juce_core/juce_core.h>

// Where a time in seconds (a cue, a loop point, a drag) lands in a track of totalFrames frames.
//
// A stored or edited point can hold any float: 1e30, a negative time, NaN or an infinity. Turning
// such a product into an integer is undefined, so every point goes through here and lands inside
// the track: before the start, NaN and -inf give frame 0; at or past the end and +inf give
// totalFrames, where playing a track ends it. Real-time safe.
struct FrameIndex
{
    // The float form multiplies in float, as the points and the file's rate are floats: a point
    // inside the track lands on exactly the frame that the plain product truncated to.
    static juce::int64 fromSeconds(float seconds, float frameRate, juce::int64 totalFrames) noexcept;
    static juce::int64 fromSeconds(double seconds, double frameRate, juce::int64 totalFrames) noexcept;

    // Whether the time lies strictly after the last frame (+inf does, NaN does not).
    static bool isBeyondEnd(float seconds, float frameRate, juce::int64 totalFrames) noexcept;

    // A frame position that is not yet whole (a product computed elsewhere), truncated toward 0.
    static juce::int64 clampToLength(double frames, juce::int64 totalFrames) noexcept;

    // The time to hand a position (a float of seconds) so that the float form of fromSeconds lands
    // on `frame`: the frame's own time, moved by a few float steps where rounding would land it on
    // a neighbour. Where one float step of the time spans more than a frame (from 256 s on at
    // 44.1 kHz) not every frame can be named; it is then the time of the nearest one that can.
    static float secondsOf(juce::int64 frame, float frameRate) noexcept;
};
