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
    if (!jump.has_value() || !listChanged || playing == nullptr || jump->gapFramesPlayed != 0)
        return jump;
    // Where the track that plays is already at the frame, it plays on untouched (inside an overlap,
    // the later of the two plays).
    const auto index = jump->inOverlap ? jump->index + 1 : jump->index;
    const auto frame = jump->inOverlap ? jump->nextFileFrame : jump->fileFrame;
    if (index == playingIndex && (juce::int64)std::llround(playing->getNextHeardFrame()) == frame)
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
    const auto fileFrameAt =
        [&settings](const TimelineLayout::Placement& placement, double fileRate, juce::int64 sample)
    {
        const auto ratio = settings.hostRate > 0.0 ? fileRate / settings.hostRate : 1.0;
        return placement.startFrame +
               (juce::int64)std::floor((double)(sample - placement.start) * ratio + 1.0e-9);
    };
    const auto& placement = location.placement;
    // Where the two tracks of an overlap both sound, the earlier one plays on from its frame and the
    // later one joins as far into the overlap as the position lies, as in a play-through.
    if (location.index > 0 && hostSample < location.previous.end)
    {
        Jump jump;
        jump.index = location.index - 1;
        jump.fileFrame = fileFrameAt(location.previous, trackAt(jump.index).fileRate, hostSample);
        jump.inOverlap = true;
        jump.overlapDone = hostSample - placement.start;
        jump.nextFileFrame = fileFrameAt(placement, trackAt(location.index).fileRate, hostSample);
        return jump;
    }
    const auto track = trackAt(location.index);
    Jump jump;
    jump.index = location.index;
    if (hostSample < placement.end)
    {
        jump.fileFrame = fileFrameAt(placement, track.fileRate, hostSample);
    }
    else
    {
        jump.fileFrame = track.totalFrames;
        jump.gapFramesPlayed = hostSample - placement.end;
    }
    return jump;
}
