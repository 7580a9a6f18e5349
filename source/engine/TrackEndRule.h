#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

// What happens at the end of a block, or of the part of it that played a track: nothing, the
// track's end (it loops to its start, the next track follows, or it waits for the block that may
// change tracks), or the crossfade into the next track begins. A pure decision, taken after the
// read. The end is exact to the output frame: the engine reads a track only up to the frame where
// the next is due (framesUntilDue) and goes on with the next track in the same block.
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
        startCrossfade  // the track becomes the outgoing voice of a crossfade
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

        // The crossfade's length (0: none) and where the heard audio stands, in file frames.
        double crossfadeSeconds = 0.0;
        double fileRate = 44100.0;
        double heardFrame = 0.0;
        double heardFrameAfterNextBlock = 0.0;
        double totalFrames = 0.0;
        // A crossfade is still fading the previous track out.
        bool crossfadeRunning = false;
    };

    static Outcome decide(const Block& block) noexcept
    {
        if (block.framesUntilDue <= block.playedFrames)
            return block.looping          ? Outcome::loopToStart
                   : block.mayChangeTrack ? Outcome::advance
                                          : Outcome::endWithoutMove;

        // The crossfade starts at the block boundary that comes last before the crossfade's length
        // from the end (a block later would be too late to give it its whole length).
        if (block.crossfadeSeconds > 0.0 && !block.looping && block.mayChangeTrack &&
            !block.crossfadeRunning && block.heardFrame < block.totalFrames &&
            block.heardFrameAfterNextBlock > block.totalFrames - block.crossfadeSeconds * block.fileRate)
            return Outcome::startCrossfade;
        return Outcome::keepPlaying;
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

    // Output frames until the next track is due: those that still hear the track, then what is left
    // of the gap of gapFrames after its last one (gapPlayed of them are played once the track is
    // over; counted in whole frames, as positions past the end would add up errors).
    static juce::int64 framesUntilDue(juce::int64 framesHearing, juce::int64 gapFrames,
                                      juce::int64 gapPlayed) noexcept
    {
        return framesHearing > 0 ? framesHearing + gapFrames
                                 : juce::jmax((juce::int64)0, gapFrames - gapPlayed);
    }
};
