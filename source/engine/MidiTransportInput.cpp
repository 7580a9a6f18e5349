#include "engine/MidiTransportInput.h"

MidiTransportInput::MidiTransportInput(MidiLearnMap& midiMapToUse, TransportState& transportToUse) noexcept
    : midiMap(midiMapToUse)
    , transport(transportToUse)
{
}

void MidiTransportInput::defer(int action) noexcept
{
    // A burst beyond the room is dropped rather than waited for.
    if (numDeferred < (int)deferred.size())
        deferred[(size_t)numDeferred++] = action;
}
