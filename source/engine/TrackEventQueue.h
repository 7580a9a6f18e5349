#pragma once

#include "engine/TrackEvent.h"

#include <array>
#include <atomic>
#include <vector>

// Carries track events from the thread that plays (the host's audio thread, or the caller of an
// offline render) to the one thread that takes them, without locks or allocation on the way in.
// Events that find the queue full are dropped and counted: a reader that stopped reading must not
// hold up the audio.
//
// Threads: push on the playing thread only; take on one reading thread (the message thread, or the
// offline caller).
class TrackEventQueue
{
public:
    static constexpr int capacity = 256;

    // Playing thread; real-time safe.
    void push(const TrackEvent& event) noexcept;
    // Reading thread: appends every event pushed so far, oldest first.
    void takeAll(std::vector<TrackEvent>& into);
    // Any thread: the events dropped because the queue was full.
    juce::int64 getNumDropped() const noexcept { return dropped.load(); }

private:
    std::array<TrackEvent, capacity> slots{};
    juce::AbstractFifo fifo{capacity};
    std::atomic<juce::int64> dropped{0};
};
