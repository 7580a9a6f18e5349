#pragma once

#include "engine/GoGuard.h"
#include "engine/MidiLearnMap.h"
#include "engine/ShowSettings.h"
#include "engine/TransportAction.h"
#include "engine/TransportState.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// The transport actions a block's MIDI asks for, through the learned bindings, in buffer order.
// Play, loop and FADE act at once; a track change needs the playlist read consistently, so one that
// arrives while the message thread is moving the current index waits for a later block. A toggle of
// the current track's stop mark is counted in the transport state and carried out after the block
// by ReelboxEngine, which reads the playlist itself; so are a jump to a hot cue (the last one in the
// block wins) and the setting of the segue or the intro end at the play position. A second GO (PLAY, NEXT,
// PREVIOUS) within the window of the last one taken is ignored, timed on the engine's sample clock (a bounce
// runs faster than real time).
//
// Threads: the playing thread's (a field of PlaybackEngine).
class MidiTransportInput
{
public:
    MidiTransportInput(MidiLearnMap& midiMap, TransportState& transport, const ShowSettings& show) noexcept;

    // perform(action) changes the track now; null-safe only when canPerform is true. `blockFrame`:
    // the engine's frame at which the block starts, at `hostRate`.
    template <typename Perform>
    void handle(const juce::MidiBuffer& midiMessages, juce::int64 blockFrame, float hostRate, bool canPerform,
                Perform&& perform)
    {
        if (midiMessages.isEmpty())
            return;
        for (const auto metadata : midiMessages)
        {
            int action = -1;
            if (!midiMap.handleMessage(metadata.data, metadata.numBytes, action) ||
                !isGoTaken(action, blockFrame + metadata.samplePosition, hostRate))
                continue;
            if (action == TogglePlay)
                transport.togglePlay();
            else if (action == ToggleLoop)
                transport.toggleLoop();
            else if (action == ToggleStopMark)
                transport.pendingStopMarkToggles.fetch_add(1);
            else if (action == FadeOutAndStop)
                transport.fadeToStopPresses.fetch_add(1);
            else if (action == TogglePreview)
                transport.pendingPreviewToggles.fetch_add(1);
            else if (hotCueOf(action) != 0)
                transport.pendingHotCueJump.store(hotCueOf(action));
            else if (action == SetSegueAtPosition)
                transport.pendingPointSets.fetch_or(TransportState::setSegue);
            else if (action == SetIntroAtPosition)
                transport.pendingPointSets.fetch_or(TransportState::setIntro);
            else if (canPerform)
                perform(action);
            else
                defer(action);
        }
        transport.midiActivity = true;
    }

    // The track changes that waited, oldest first; they are forgotten afterwards.
    template <typename Perform>
    void performDeferred(Perform&& perform)
    {
        for (int i = 0; i < numDeferred; ++i)
            perform(deferred[(size_t)i]);
        numDeferred = 0;
    }

private:
    void defer(int action) noexcept;
    bool isGoTaken(int action, juce::int64 frame, float hostRate) noexcept;

    MidiLearnMap& midiMap;
    TransportState& transport;
    const ShowSettings& show;
    GoGuard goGuard;
    std::array<int, 32> deferred{};
    int numDeferred = 0;
};
