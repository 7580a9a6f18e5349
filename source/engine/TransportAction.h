#pragma once

// The actions that MIDI bindings trigger and the transport buttons perform; the values are stored
// in midi.map as binding indices, so they must not change.
enum TransportAction
{
    NextTrack = 0,
    PreviousTrack = 1,
    TogglePlay = 2,
    ToggleLoop = 3,
    numTransportActions = 4
};
