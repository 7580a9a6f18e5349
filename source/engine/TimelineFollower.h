#pragma once

#include "engine/PlaylistSnapshot.h"
#include "engine/TimelineLayout.h"
#include "streaming/TrackStream.h"

#include <optional>

// Timeline mode: the list laid out on the host's timeline (TimelineLayout), played at the host's
// position. While the host's blocks follow each other, the engine plays on by its own rules, which
// the layout mirrors sample for sample; when the host's position is not where the last block left
// off (a locate, a loop, a start in the middle), this says where in the layout the position lies:
// which track, at which file frame, or how far into the gap after it.
//
// Threads: the playing thread's (a field of PlaybackEngine); no allocation or lock.
class TimelineFollower
{
public:
    struct Jump
    {
        int index = 0;
        // The file frame the track plays from; its end when the position lies in the gap after it.
        juce::int64 fileFrame = 0;
        // Output frames of that gap already behind the position.
        juce::int64 gapFramesPlayed = 0;
        // Inside the overlap at the track's end: how far into it the position lies (output frames),
        // and the file frame the next track then plays from.
        bool inOverlap = false;
        juce::int64 overlapDone = 0;
        juce::int64 nextFileFrame = 0;
    };

    // The host plays `numSamples` from `hostSample`: a jump when that is not where the last block
    // ended (and for the first block), else nothing.
    std::optional<Jump> follow(juce::int64 hostSample, int numSamples, const PlaylistSnapshot& snapshot,
                               const TimelineLayout::Settings& settings) noexcept;
    // The same, and also when the list changed since the last block (it is laid out anew) unless
    // the track that plays (`playingIndex`, on `playing`) is already at the layout's frame.
    std::optional<Jump> followList(juce::int64 hostSample, int numSamples, const PlaylistSnapshot& snapshot,
                                   const TimelineLayout::Settings& settings, int playingIndex,
                                   const TrackStream* playing) noexcept;
    // The next block counts as a jump (the host stopped, or timeline mode was turned on).
    void reset() noexcept { expectedSample = -1; }

    // Where a host sample lies in the snapshot's layout; nothing when the list is empty.
    static std::optional<Jump> locate(juce::int64 hostSample, const PlaylistSnapshot& snapshot,
                                      const TimelineLayout::Settings& settings) noexcept;

private:
    juce::int64 expectedSample = -1;
    // The list the layout was last made from (compared by address only).
    const PlaylistSnapshot* laidOut = nullptr;
};
