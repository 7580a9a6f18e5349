/*
 * Carries out the engine's own track changes. select resolves the index, leaves and stops the
 * playing track, then moves currentIndex by compare-exchange and bumps the selection serial.
 * advanceTo and noteAdvanced record that serial, so wasAdvancedInto holds only until any later
 * change bumps it.
 */
#include "engine/TrackChanger.h"

#include "engine/TrackSelection.h"

TrackChanger::TrackChanger(TransportState& transportToUse, CurrentTrack& trackToUse, VoiceMix& voicesToUse,
                           FadeToStop& fadeToStopToUse) noexcept
    : transport(transportToUse)
    , track(trackToUse)
    , voices(voicesToUse)
    , fadeToStop(fadeToStopToUse)
{
}

bool TrackChanger::select(int index, const EngineBlock& block, bool endOfTrack, juce::uint32* newSelection)
{
    auto current = transport.currentIndex.load();
    const auto selection = TrackSelection::resolve(index, current, block.snapshot.size());
    // A stop outcome sets the transport stopped yet still returns false, as does any outcome other
    // than select.
    if (selection.outcome == TrackSelection::Outcome::stop)
        transport.stopped = true;
    if (selection.outcome != TrackSelection::Outcome::select)
        return false;

    fadeToStop.reset();
    if (block.snapshot.get(current) != nullptr)
    {
        // A ramp out only while the track may still sound: not at its own end and not when
        // stopped.
        if (!endOfTrack && !transport.stopped.load())
            leaveAudibly(block);
        track.stop(block.snapshot, block.access);
    }
    // A selection the message thread made at this instant wins over ours.
    if (!transport.currentIndex.compare_exchange_strong(current, selection.index))
        return false;
    // fetch_add returns the old value, so adding 1 gives the serial just made.
    const auto serial = transport.selectionSerial.fetch_add(1) + 1;
    if (newSelection != nullptr)
        *newSelection = serial;
    return true;
}

void TrackChanger::advanceTo(int index, const EngineBlock& block)
{
    // The track ended by itself: nothing sounds any more, so nothing ramps.
    juce::uint32 serial = 0;
    if (select(index, block, true, &serial))
        noteAdvanced(serial);
}

bool TrackChanger::wasAdvancedInto() const noexcept
{
    return hasAdvanced && transport.selectionSerial.load() == advancedSelection;
}

void TrackChanger::leaveAudibly(const EngineBlock& block)
{
    voices.leave(track.state.stream, track.state.audible, block.access, block.hostRate);
}

void TrackChanger::restartCurrent(const EngineBlock& block)
{
    fadeToStop.reset();
    if (!transport.stopped.load())
        leaveAudibly(block);
    track.stop(block.snapshot, block.access);
    // Bumping the serial makes entries and advances tied to the old selection stop matching.
    transport.selectionSerial.fetch_add(1);
}
