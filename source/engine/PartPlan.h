#pragma once

#include "engine/TrackEndRule.h"
#include "engine/TrackJoin.h"

#include <juce_core/juce_core.h>

#include <cmath>

// How much of a block the playing track plays before the next track is due, and how the two
// join: the gap, a crossfade or the overlap of a gap below 0 (TrackJoin), or the track's own segue
// point, where the next one starts over its tail as it is; none across a stop mark, a loop or the
// last track. A pure decision, made for each part of a block.
//
// Threads: a pure function; any thread (the engine calls it on the audio thread).
struct PartPlan
{
    struct Inputs
    {
        double crossfadeSeconds = 0.0;
        double gapSeconds = 0.0;
        // Whether a next track follows this one by itself (not looping, the index settled, not the
        // last track, no stop mark).
        bool joinsNext = true;
        // The track carries a stop mark (and does not loop): playback stops on its last sample.
        bool stopsAfter = false;
        // Seconds each plays from its cue (the incoming one: 0 or less when not known yet).
        double outgoingPlays = 0.0;
        double incomingPlays = 0.0;
        // Seconds by which the cue lay beyond the end (they count against the gap).
        double cueOverrun = 0.0;
        double hostRate = 44100.0;
        // Output frames that still hear the track, that the last outgoing voice still sounds, of
        // the gap played, and in the block's part.
        juce::int64 framesHearing = 0;
        // Output frames that hear the track before its segue point; -1: it has none (or it lies
        // outside what the track plays).
        juce::int64 framesBeforeSegue = -1;
        juce::int64 outgoingFramesLeft = 0;
        juce::int64 gapFramesPlayed = 0;
        // Output frames of the overlap at the track's end already behind it: a timeline locate
        // joined the overlap in the middle, so it began that long ago.
        juce::int64 overlapDone = 0;
        int numFrames = 0;
    };

    TrackJoin join;
    // Output frames until the next track is due, and those the part plays of them.
    juce::int64 framesUntilDue = 0;
    int frames = 0;
    // Output frames that still heard the track when the part began.
    juce::int64 framesHearing = 0;
    // The next track starts over the track's rest (it becomes the outgoing voice).
    bool overlaps = false;

    static PartPlan make(const Inputs& in) noexcept
    {
        PartPlan plan;
        if (in.joinsNext)
            plan.join =
                TrackJoin::between(in.crossfadeSeconds, in.gapSeconds, in.outgoingPlays, in.incomingPlays);
        else if (!in.stopsAfter)
            plan.join = TrackJoin::between(0.0, in.crossfadeSeconds > 0.0 ? 0.0 : in.gapSeconds, 0.0, 0.0);
        const auto gapFrames = (juce::int64)std::round(
            juce::jmax(0.0, plan.join.gapSeconds - juce::jmax(0.0, in.cueOverrun)) * in.hostRate);
        auto overlapFrames = (juce::int64)std::round(plan.join.overlapSeconds * in.hostRate);
        // A segue is the file's own: it wins over the list's gap and crossfade, and its tail plays
        // as it is.
        if (in.joinsNext && in.framesBeforeSegue >= 0 && in.framesBeforeSegue < in.framesHearing)
        {
            plan.join = {};
            plan.join.overlapSeconds = (double)(in.framesHearing - in.framesBeforeSegue) / in.hostRate;
            overlapFrames = in.framesHearing - in.framesBeforeSegue;
        }
        // Only two voices sound at once: an overlap that would begin while the last one still
        // sounds (the user moved close to the end) gives way, and the track plays to its end.
        if (in.outgoingFramesLeft > in.framesHearing - overlapFrames + in.overlapDone)
            overlapFrames = 0;
        plan.framesUntilDue =
            TrackEndRule::framesUntilDue(in.framesHearing, gapFrames, in.gapFramesPlayed, overlapFrames);
        plan.frames = (int)juce::jlimit((juce::int64)0, (juce::int64)in.numFrames, plan.framesUntilDue);
        plan.overlaps = in.framesHearing > 0 && overlapFrames > 0;
        plan.framesHearing = in.framesHearing;
        return plan;
    }
};
