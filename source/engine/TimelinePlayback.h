#pragma once

#include "engine/CurrentTrack.h"
#include "engine/EngineBlock.h"
#include "engine/MixSettings.h"
#include "engine/TimelineFollower.h"
#include "engine/TrackChanger.h"
#include "engine/TransportState.h"

#include <atomic>
#include <optional>

// Timeline mode on the playing thread. Where the host's position is not where the last block
// ended, or the list changed, the track the layout holds there becomes current at the layout's
// frame: TimelineFollower decides, this carries it out through TrackChanger. Before the list's start
// on the timeline nothing plays. A locate into the overlap of two tracks makes the earlier current
// and is remembered for the overlap the engine then begins at once, which it joins as far in as
// the position lies.
//
// Threads: the playing thread's (a field of PlaybackEngine), one block at a time.
class TimelinePlayback
{
public:
    TimelinePlayback(TransportState& transport, CurrentTrack& track, TrackChanger& changer,
                     const std::atomic<float>& gapSeconds, const MixSettings& mix) noexcept;

    // Frames of a block of `numFrames` from `hostSample` that lie before the list's start.
    int framesBeforeStart(juce::int64 hostSample, int numFrames, float hostRate) const noexcept;
    // Returns whether the current track moved.
    bool follow(juce::int64 hostSample, int numSamples, const EngineBlock& block);
    // The host plays before the list's start: what plays is left (with its seam), nothing starts.
    void waitForStart(const EngineBlock& block);
    // The next block counts as a jump (the host stopped, or timeline mode is off).
    void reset() noexcept { follower.reset(); }

    // A locate joined the overlap at the end of the current selection's track.
    struct OverlapEntry
    {
        // Output frames of it already behind, and the file frame the next track plays from.
        juce::int64 done = 0;
        juce::int64 nextFileFrame = 0;
    };
    std::optional<OverlapEntry> overlapEntryFor(juce::uint32 selection) const noexcept;
    // The overlap began: the entry is used up.
    void overlapBegun() noexcept { pending = false; }

private:
    // The layout's settings now, at the host's rate.
    TimelineLayout::Settings settingsAt(float hostRate) const noexcept;

    TransportState& transport;
    CurrentTrack& track;
    TrackChanger& changer;
    const std::atomic<float>& gapSeconds;
    const MixSettings& mix;
    TimelineFollower follower;
    // The last locate's overlap entry, valid while its selection holds.
    OverlapEntry entry;
    juce::uint32 entrySelection = 0;
    bool pending = false;
};
