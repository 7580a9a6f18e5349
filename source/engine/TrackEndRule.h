#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

// What happens at the end of a block, or of the part of it that played a track: nothing, the
// track's end (it loops to its start, the next track follows, or it waits for the block that may
// change tracks), or the point where the next track starts over this one's end (a crossfade, or a
// gap below 0). A pure decision, taken after the read. It is exact to the output frame: the engine
// reads a track only up to the frame where the next is due (framesUntilDue) and goes on with the
// next track in the same block.
//
// Threads: a pure function; any thread (the engine calls it on the audio thread).
struct TrackEndRule
{
    enum class Outcome
    {
        keepPlaying,
        loopToStart,    // the track restarts from its first frame (LOOP on)
        advance,        // the next track becomes current (auto-advance)
        endWithoutMove, // the end is reached in a block that may not change tracks
        startOverlap    // the track goes on as the outgoing voice under the next one
    };

    struct Block
    {
        // Output frames from the start of the part just played until the next track is due (see
        // framesUntilDue), and the frames the part played.
        juce::int64 framesUntilDue = 0;
        int playedFrames = 0;
        bool looping = false;
        // False while the message thread is moving the current index: track changes wait.
        bool mayChangeTrack = true;
        // The next track is due before this one's end: it starts over the rest of it.
        bool overlapping = false;
    };

    static Outcome decide(const Block& block) noexcept
    {
        if (block.framesUntilDue > block.playedFrames)
            return Outcome::keepPlaying;
        if (block.looping)
            return Outcome::loopToStart;
        if (!block.mayChangeTrack)
            return Outcome::endWithoutMove;
        return block.overlapping ? Outcome::startOverlap : Outcome::advance;
    }

    // Output frames that still hear the track: those whose file position (from the heard frame,
    // framesPerOutputFrame apart) lies before totalFrames.
    static juce::int64 framesHearingTrack(double heardFrame, double totalFrames,
                                          double framesPerOutputFrame) noexcept
    {
        // Positions add up in floating point: a hair's breadth is no frame.
        constexpr double hair = 1.0e-6;
        if (heardFrame >= totalFrames)
            return 0;
        return juce::jmax((juce::int64)0,
                          (juce::int64)std::ceil((totalFrames - heardFrame) / framesPerOutputFrame - hair));
    }

    // Output frames until the next track is due: those that still hear the track less the frames
    // the next one overlaps it by, or, without an overlap, those that hear it and then what is left
    // of the gap of gapFrames after its last one (gapPlayed of them are played once the track is
    // over; counted in whole frames, as positions past the end would add up errors).
    static juce::int64 framesUntilDue(juce::int64 framesHearing, juce::int64 gapFrames, juce::int64 gapPlayed,
                                      juce::int64 overlapFrames = 0) noexcept
    {
        if (framesHearing > 0 && overlapFrames > 0)
            return juce::jmax((juce::int64)0, framesHearing - overlapFrames);
        return framesHearing > 0 ? framesHearing + gapFrames
                                 : juce::jmax((juce::int64)0, gapFrames - gapPlayed);
    }
};
