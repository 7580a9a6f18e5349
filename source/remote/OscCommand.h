#pragma once

#include "remote/OscPeer.h"

// One request that came in over OSC, decoded and checked, on its way from the OSC thread to the
// message thread (OscCommandQueue). A plain value: it is copied through a lock-free queue.
struct OscCommand
{
    enum class Kind
    {
        // A transport action (`action`, a TransportAction), toggled.
        action,
        // A toggle action (play, loop, host) set to `value` (1 on, 0 off) instead of toggled.
        setAction,
        // Row `value` (0-based) becomes current.
        select,
        // VOL to `number` dB.
        volume,
        // The sender (`peer`, its port replaced by the one asked for) gets the state from now on.
        subscribe,
        unsubscribe
    };

    Kind kind = Kind::action;
    int action = 0;
    int value = 0;
    float number = 0.0f;
    // Who sent it, as the OSC thread received it (the decoder leaves it empty).
    OscPeer peer;
};
