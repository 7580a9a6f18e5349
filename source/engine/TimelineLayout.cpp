/*
 * Lays the list out on the host's timeline one track after another: compute, and TimelineFollower
 * through locate, call place for each track with the start the previous call returned and the
 * overlap it left. place sets the track's start frame from its cue and counts the output frames
 * that hear it to its end. When a next track exists, untilNextIsDue decides the join from
 * TrackJoin's gap or overlap, a segue point and the two-voice limit, and
 * TrackEndRule::framesUntilDue turns that join into the host samples until the next start. indexAt
 * searches the finished layout by start.
 */
#include "engine/TimelineLayout.h"

#include "common/FrameIndex.h"
#include "engine/TrackEndRule.h"
#include "engine/TrackJoin.h"

#include <algorithm>
#include <cmath>

namespace
{
// The resampler's ratio: file frames per output frame.
double framesPerOutputFrame(const TimelineLayout::Track& track, double hostRate)
{
    // With no host rate the ratio is 1, so nothing divides by zero.
    return hostRate > 0.0 ? track.fileRate / hostRate : 1.0;
}

double playsSeconds(const TimelineLayout::Track& track)
{
    // A zero rate gives a length of 0, and a negative cue counts as 0: 441000 frames at 44100 Hz
    // with a 2 s cue play 8 s.
    const auto length = track.fileRate > 0.0 ? (double)track.totalFrames / track.fileRate : 0.0;
    return length - std::max(0.0, (double)track.cueSeconds);
}

// The host samples until the next track is due after `track` starts, as PartPlan decides them when
// the track is played from its cue; `overlapFrames` receives the overlap it leaves to the next.
juce::int64 untilNextIsDue(const TimelineLayout::Track& track, const TimelineLayout::Track& next,
                           const TimelineLayout::Settings& settings, juce::int64 startFrame,
                           juce::int64 hearing, juce::int64 overlapBefore, juce::int64& overlapFrames,
                           bool& fades)
{
    const auto ratio = framesPerOutputFrame(track, settings.hostRate);
    const auto join = TrackJoin::between(settings.crossfadeSeconds, settings.gapSeconds, playsSeconds(track),
                                         playsSeconds(next));
    // When FrameIndex finds the cue beyond the file's end, the silence already passed beyond it
    // shortens the gap, never below 0: a 3 s gap with a 1 s overrun leaves 2 s of gap frames.
    const auto cueOverrun =
        FrameIndex::isBeyondEnd(track.cueSeconds, (float)track.fileRate, track.totalFrames)
            ? (double)track.cueSeconds - (double)track.totalFrames / track.fileRate
            : 0.0;
    const auto gapFrames = (juce::int64)std::round(
        std::max(0.0, join.gapSeconds - std::max(0.0, cueOverrun)) * settings.hostRate);
    overlapFrames = (juce::int64)std::round(join.overlapSeconds * settings.hostRate);
    fades = join.fades;

    const auto segueFrame = (double)track.segueSeconds * track.fileRate;
    // The NaN default, a segue at or before the cue, or one past the end is ignored. Otherwise, if
    // the segue frame is heard sooner than the end, everything after it overlaps the next track,
    // without a fade: with 1000 frames heard and the segue reached after 800, the overlap is 200.
    if (std::isfinite(segueFrame) && track.segueSeconds > std::max(0.0f, track.cueSeconds) &&
        segueFrame < (double)track.totalFrames)
    {
        const auto beforeSegue = TrackEndRule::framesHearingTrack((double)startFrame, segueFrame, ratio);
        if (beforeSegue < hearing)
        {
            overlapFrames = hearing - beforeSegue;
            fades = false;
        }
    }
    // Two voices at most: the overlap gives way while the last one still sounds.
    if (overlapBefore > hearing - overlapFrames)
        overlapFrames = 0;
    if (overlapFrames == 0)
        fades = false;
    // With an overlap this is hearing less the overlap; without one, hearing plus the gap.
    return TrackEndRule::framesUntilDue(hearing, gapFrames, 0, overlapFrames);
}
} // namespace

TimelineLayout::Placement TimelineLayout::place(const Track& track, const Track* next,
                                                const Settings& settings, juce::int64 start,
                                                juce::int64 overlapBefore, juce::int64& nextStart) noexcept
{
    Placement placement;
    placement.start = start;
    placement.startFrame =
        FrameIndex::fromSeconds(track.cueSeconds, (float)track.fileRate, track.totalFrames);
    const auto hearing =
        TrackEndRule::framesHearingTrack((double)placement.startFrame, (double)track.totalFrames,
                                         framesPerOutputFrame(track, settings.hostRate));
    // Without a next track, nextStart stays at the end.
    placement.end = start + hearing;
    nextStart = placement.end;
    if (next != nullptr)
        nextStart = start + untilNextIsDue(track, *next, settings, placement.startFrame, hearing,
                                           overlapBefore, placement.overlapAfter, placement.fadesAfter);
    return placement;
}

std::vector<TimelineLayout::Placement> TimelineLayout::compute(const std::vector<Track>& tracks,
                                                               const Settings& settings)
{
    std::vector<Placement> layout;
    layout.reserve(tracks.size());
    auto start = settings.startSample;
    // Carried from each placement to the next, so place can enforce the two-voice limit.
    juce::int64 overlapBefore = 0;
    for (size_t i = 0; i < tracks.size(); ++i)
    {
        juce::int64 nextStart = 0;
        layout.push_back(place(tracks[i], i + 1 < tracks.size() ? &tracks[i + 1] : nullptr, settings, start,
                               overlapBefore, nextStart));
        overlapBefore = layout.back().overlapAfter;
        start = nextStart;
    }
    return layout;
}

int TimelineLayout::indexAt(const std::vector<Placement>& layout, juce::int64 sample) noexcept
{
    // Starts never decrease, because framesUntilDue is never negative, so the binary search holds:
    // with starts 0, 1000 and 2000, sample 1500 gives 1 and sample -5 gives -1.
    const auto after = std::upper_bound(layout.begin(), layout.end(), sample,
                                        [](juce::int64 s, const Placement& p) { return s < p.start; });
    return (int)(after - layout.begin()) - 1;
}
