/*
 * Out-of-line helpers for MIDI transport input: the repeat guard on GO actions and the fixed queue
 * of track changes deferred to a later block.
 */
#include "engine/MidiTransportInput.h"

MidiTransportInput::MidiTransportInput(MidiLearnMap& midiMapToUse, TransportState& transportToUse,
                                       const ShowSettings& showToUse) noexcept
    : midiMap(midiMapToUse)
    , transport(transportToUse)
    , show(showToUse)
{
}

bool MidiTransportInput::isGoTaken(int action, juce::int64 frame, float hostRate) noexcept
{
    if (action != TogglePlay && action != NextTrack && action != PreviousTrack)
        return true;
    // Converts the frame to milliseconds on the sample clock: frame 24000 at 48000 Hz is 500 ms,
    // and a rate below 1 counts as 1.
    const auto nowMs = (double)frame / juce::jmax(1.0, (double)hostRate) * 1000.0;
    return goGuard.take(nowMs, (double)show.goWindowMs.load());
}

void MidiTransportInput::defer(int action) noexcept
{
    // A burst beyond the room is dropped rather than waited for.
    if (numDeferred < (int)deferred.size())
        deferred[(size_t)numDeferred++] = action;
}
