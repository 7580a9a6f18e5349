#include "engine/TimelineFollower.h"

#include "engine/PlaylistEntry.h"

#include <cmath>

std::optional<TimelineFollower::Jump>
TimelineFollower::follow(juce::int64 hostSample, int numSamples, const PlaylistSnapshot& snapshot,
                         const TimelineLayout::Settings& settings) noexcept
{
    const auto continues = hostSample == expectedSample;
    expectedSample = hostSample + numSamples;
    if (continues)
        return std::nullopt;
    return locate(hostSample, snapshot, settings);
}

std::optional<TimelineFollower::Jump> TimelineFollower::followList(juce::int64 hostSample, int numSamples,
                                                                   const PlaylistSnapshot& snapshot,
                                                                   const TimelineLayout::Settings& settings,
                                                                   int playingIndex,
                                                                   const TrackStream* playing) noexcept
{
    const auto listChanged = &snapshot != laidOut;
    laidOut = &snapshot;
    if (listChanged)
        reset();
    const auto jump = follow(hostSample, numSamples, snapshot, settings);
    // Where the track that plays is already at the frame, it plays on untouched.
    if (jump.has_value() && listChanged && jump->index == playingIndex && playing != nullptr &&
        jump->gapFramesPlayed == 0 &&
        (juce::int64)std::llround(playing->getNextHeardFrame()) == jump->fileFrame)
        return std::nullopt;
    return jump;
}

std::optional<TimelineFollower::Jump>
TimelineFollower::locate(juce::int64 hostSample, const PlaylistSnapshot& snapshot,
                         const TimelineLayout::Settings& settings) noexcept
{
    if (snapshot.size() == 0)
        return std::nullopt;
    const auto trackAt = [&snapshot](int i)
    {
        const auto& entry = *snapshot.get(i);
        TimelineLayout::Track track;
        track.totalFrames = entry.getTotalFrames();
        track.fileRate = entry.getSampleRate() > 0.0f ? (double)entry.getSampleRate() : 44100.0;
        track.cueSeconds = entry.getCue();
        track.segueSeconds = entry.getSegue();
        return track;
    };
    const auto location = TimelineLayout::locate(snapshot.size(), trackAt, settings, hostSample);
    // Before the first track (a start position later than the host's): it waits at its cue.
    if (location.index < 0)
    {
        juce::int64 unused = 0;
        return Jump{0, TimelineLayout::place(trackAt(0), nullptr, settings, 0, 0, unused).startFrame, 0};
    }
    const auto& placement = location.placement;
    const auto track = trackAt(location.index);
    Jump jump;
    jump.index = location.index;
    if (hostSample < placement.end)
    {
        const auto ratio = settings.hostRate > 0.0 ? track.fileRate / settings.hostRate : 1.0;
        jump.fileFrame = placement.startFrame +
                         (juce::int64)std::floor((double)(hostSample - placement.start) * ratio + 1.0e-9);
    }
    else
    {
        jump.fileFrame = track.totalFrames;
        jump.gapFramesPlayed = hostSample - placement.end;
    }
    return jump;
}
