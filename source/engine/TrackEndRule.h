#pragma once

// What happens at the end of a block that played a track: nothing, the track's end (it loops to
// its start, the next track follows, or it waits for the block that may change tracks), or the
// crossfade into the next track begins. A pure decision, taken once per block after the read.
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
        // Seconds, as the engine reads them from the stream after the block.
        float positionSeconds = 0.0f;
        float lengthSeconds = 0.0f;
        // Seconds by which the cue lies beyond the end: the end still counts from the cue.
        float cueOverrunSeconds = 0.0f;
        // Silence after the track (0 while tracks crossfade).
        float gapSeconds = 0.0f;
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
        if (block.positionSeconds + block.cueOverrunSeconds >= block.lengthSeconds + block.gapSeconds)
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
};
