#pragma once

#include "engine/TrackEvent.h"
#include "remote/OscPlayerView.h"

#include <juce_core/juce_core.h>

#include <vector>

// The OSC messages that tell a subscriber what changed (OscAddresses' outgoing rows), as datagrams
// ready to send. Pure: the remote decides when and to whom.
//
// Threads: any; no state.
namespace OscStateReport
{
// From `before` (null: the subscriber knows nothing yet) to `now`: the track, playing and looping
// when they changed, and the position while playing or when it moved.
std::vector<juce::MemoryBlock> changes(const OscPlayerView* before, const OscPlayerView& now);
// /reelbox/stopped for an event of playback stopping by itself; false for any other event.
bool stopped(const TrackEvent& event, juce::MemoryBlock& message);
} // namespace OscStateReport
