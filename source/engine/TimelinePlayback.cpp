/*
 * Carries out timeline-mode jumps on the playing thread. settingsAt reads the gap, crossfade and
 * start position fresh for each block. follow asks TimelineFollower where the host position lies,
 * makes that track current through TrackChanger and starts it at the layout's frame. It also
 * stores any overlap entry, tagged with the selection serial of that moment. overlapEntryFor
 * returns the entry only while that serial holds and until overlapBegun clears it.
 */
#include "engine/TimelinePlayback.h"

#include "engine/TrackSelection.h"

TimelinePlayback::TimelinePlayback(TransportState& transportToUse, CurrentTrack& trackToUse,
                                   TrackChanger& changerToUse, const std::atomic<float>& gapSecondsToUse,
                                   const MixSettings& mixToUse) noexcept
    : transport(transportToUse)
    , track(trackToUse)
    , changer(changerToUse)
    , gapSeconds(gapSecondsToUse)
    , mix(mixToUse)
{
}

TimelineLayout::Settings TimelinePlayback::settingsAt(float hostRate) const noexcept
{
    return TimelineLayout::settingsAt((double)hostRate, (double)gapSeconds.load(),
                                      (double)mix.crossfadeSeconds.load(),
                                      transport.timelineStartSeconds.load());
}

int TimelinePlayback::framesBeforeStart(juce::int64 hostSample, int numFrames, float hostRate) const noexcept
{
    const auto startSample = settingsAt(hostRate).startSample;
    // With the start at 1000, a 512-frame block from 800 gives 200; a block from 1200 gives 0, and
    // one from 0 gives all 512.
    return (int)juce::jlimit((juce::int64)0, (juce::int64)numFrames, startSample - hostSample);
}

bool TimelinePlayback::follow(juce::int64 hostSample, int numSamples, const EngineBlock& block)
{
    const auto settings = settingsAt(block.hostRate);
    const auto current = TrackSelection::currentOf(transport.currentIndex.load(), block.snapshot.size());
    const auto jump =
        follower.followList(hostSample, numSamples, block.snapshot, settings, current, track.state.stream);
    if (!jump.has_value())
        return false;
    // The same index restarts rather than selects; when select fails, nothing further changes and
    // the block reports no move.
    if (jump->index == current)
        changer.restartCurrent(block);
    else if (!changer.select(jump->index, block, false))
        return false;
    track.startNextAt(jump->fileFrame, jump->gapFramesPlayed);
    entry = {jump->overlapDone, jump->nextFileFrame};
    // Read after the change, so the entry belongs to the new selection.
    entrySelection = transport.selectionSerial.load();
    pending = jump->inOverlap;
    return true;
}

void TimelinePlayback::waitForStart(const EngineBlock& block)
{
    // The block that reaches the start locates afresh.
    follower.reset();
    if (track.state.stream != nullptr)
        changer.restartCurrent(block);
}

std::optional<TimelinePlayback::OverlapEntry>
TimelinePlayback::overlapEntryFor(juce::uint32 selection) const noexcept
{
    if (!pending || selection != entrySelection)
        return std::nullopt;
    return entry;
}
