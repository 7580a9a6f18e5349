#pragma once

#include "engine/TransportState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// HOST: while the transport's followHost is on, the host starting playback starts the player in
// the same block (from wherever it stands) and the host stopping pauses it. Only the host's changes
// count, so PLAY still works while the host stands still. A first block that finds the host playing
// counts as a start: an offline bounce plays from its first block.
//
// Some hosts say where they are only when that changes (LV2's time:Position comes at a start, a
// locate or a loop; the blocks between carry nothing): while such a host plays, a block without a
// position is where the last one ended, so timeline mode plays on and a message that only repeats
// the expected place is no jump. A host that never gives a position leaves timeline mode saying so.
//
// Threads: follow() runs on the audio thread, from processBlock. reset() runs from prepareToPlay,
// which a host may call on its message thread or another thread of its own, but only while it is
// not processing: never during a processBlock, and that alone keeps the plain flag safe. The play
// head is asked nothing while followHost is off; JUCE's wrappers answer getPosition() from the
// host's block context, without locks or allocation.
class HostTransportFollower
{
public:
    // Returns the host's position in samples while it plays and timeline mode is on (HOST on and
    // TransportState::followTimeline), else nothing.
    std::optional<juce::int64> follow(juce::AudioPlayHead* playHead, TransportState& transport,
                                      int numSamples) noexcept;

    // The next block that finds the host playing counts as a start (after prepareToPlay).
    void reset() noexcept
    {
        hostWasPlaying = false;
        wasWithoutPosition = false;
        hadPosition = false;
        expectedSample = -1;
    }

private:
    bool hostWasPlaying = false;
    // The last block found timeline mode without a position (the player was kept stopped).
    bool wasWithoutPosition = false;
    // Some block since reset() carried the host's position and play state.
    bool hadPosition = false;
    // Where the next block starts while the host plays in timeline mode (-1: not known).
    juce::int64 expectedSample = -1;
};
