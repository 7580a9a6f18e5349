#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <limits>
#include <vector>

// The show laid out on a host's timeline: where each track of the list starts and stops being
// heard, in host samples, from a start position, joined as the engine joins them when it plays the
// list through (TrackJoin: the gap, a crossfade or a gap below 0 overlapping the tracks; a track's
// own segue point, where the next starts over its tail; never more than two voices at once). Each
// track plays from its cue to its end, its length counted in output frames as the engine counts it
// (TrackEndRule::framesHearingTrack), so that the layout and a play-through agree to the sample.
// Stop marks do not end the layout: on a timeline the host, not the show, decides when to stop.
//
// Threads: a pure function; any thread.
struct TimelineLayout
{
    struct Track
    {
        // The file's frames and rate, as its stream opens it.
        juce::int64 totalFrames = 0;
        double fileRate = 44100.0;
        // As the entry stores them (seconds of the file, floats).
        float cueSeconds = 0.0f;
        float segueSeconds = std::numeric_limits<float>::quiet_NaN();
    };

    struct Settings
    {
        double hostRate = 44100.0;
        double gapSeconds = 0.0;
        double crossfadeSeconds = 0.0;
        // Where the first track starts, in host samples.
        juce::int64 startSample = 0;
    };

    struct Placement
    {
        // The first host sample that hears the track, and the one after its last.
        juce::int64 start = 0;
        juce::int64 end = 0;
        // The file frame the track starts at (its cue, within the file).
        juce::int64 startFrame = 0;
        // Host samples at the track's end that the next one overlaps, and whether they cross-fade.
        juce::int64 overlapAfter = 0;
        bool fadesAfter = false;
    };

    static std::vector<Placement> compute(const std::vector<Track>& tracks, const Settings& settings);

    // The settings at a host's rate, with the list's start given in seconds.
    static Settings settingsAt(double hostRate, double gapSeconds, double crossfadeSeconds,
                               double startSeconds) noexcept
    {
        return {hostRate, gapSeconds, crossfadeSeconds, (juce::int64)std::llround(startSeconds * hostRate)};
    }

    // The placement of the track that starts at `start`, and where the next one starts (its own
    // placement's overlapAfter tells the next how long the two overlap). `next` is null for the
    // last track.
    static Placement place(const Track& track, const Track* next, const Settings& settings, juce::int64 start,
                           juce::int64 overlapBefore, juce::int64& nextStart) noexcept;

    struct Location
    {
        // The track whose placement started last at or before the sample (-1: before the first).
        int index = -1;
        Placement placement;
        // The track before it (valid when index > 0): the sample may still lie in its overlap.
        Placement previous;
    };
    // Where a host sample lies, without building the whole layout (no allocation: the audio thread
    // asks it when the host locates). trackAt(i) gives track i of numTracks.
    template <typename TrackAt>
    static Location locate(int numTracks, TrackAt&& trackAt, const Settings& settings,
                           juce::int64 sample) noexcept
    {
        Location location;
        auto start = settings.startSample;
        juce::int64 overlapBefore = 0;
        for (int i = 0; i < numTracks && start <= sample; ++i)
        {
            const Track track = trackAt(i);
            Track next;
            if (i + 1 < numTracks)
                next = trackAt(i + 1);
            juce::int64 nextStart = 0;
            location.index = i;
            location.previous = location.placement;
            location.placement =
                place(track, i + 1 < numTracks ? &next : nullptr, settings, start, overlapBefore, nextStart);
            overlapBefore = location.placement.overlapAfter;
            if (i + 1 >= numTracks)
                break;
            start = nextStart;
        }
        return location;
    }

    // The placement that plays at a host sample: the last one that started at or before it (which
    // may have ended: the sample then lies in the gap after it); -1 before the first.
    static int indexAt(const std::vector<Placement>& layout, juce::int64 sample) noexcept;
};
