#pragma once

#include "remote/OscCommand.h"

#include <juce_core/juce_core.h>

#include <array>

// Carries decoded commands from the OSC thread to the message thread without a lock. A full queue
// (a message thread that is busy while a controller floods us) drops the command: the caller counts
// it, and the OSC thread never waits.
//
// Threads: push on the OSC thread only; pop on the message thread only.
class OscCommandQueue
{
public:
    static constexpr int capacity = 256;

    // False when the queue was full and the command was dropped.
    bool push(const OscCommand& command) noexcept;
    bool pop(OscCommand& command) noexcept;

private:
    std::array<OscCommand, capacity> slots{};
    juce::AbstractFifo fifo{capacity};
};
