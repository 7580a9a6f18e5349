#pragma once

#include "engine/CurrentTrack.h"
#include "engine/EngineBlock.h"
#include "engine/FadeToStop.h"
#include "engine/TransportState.h"
#include "engine/VoiceMix.h"

// The engine's own changes of the current track: NEXT and PREVIOUS from MIDI, an auto-advance, a
// timeline's locate. The track that plays is left (with its seam, unless it ended by itself), the
// index moves unless the message thread moved it at this very instant, and the selection serial
// tells the new selection from the old. It remembers whether the engine itself chose the current
// track, so that a track it moved to and cannot read is moved over.
//
// Threads: the playing thread's (a field of PlaybackEngine), one block at a time.
class TrackChanger
{
public:
    TrackChanger(TransportState& transport, CurrentTrack& track, VoiceMix& voices,
                 FadeToStop& fadeToStop) noexcept;

    // endOfTrack: the track ended by itself; nothing sounds any more, so nothing ramps. Returns
    // whether `index` became current; `newSelection` then receives its selection serial.
    bool select(int index, const EngineBlock& block, bool endOfTrack, juce::uint32* newSelection = nullptr);
    // Auto-advance: like select, remembering that the engine itself (not a user) chose the track.
    void advanceTo(int index, const EngineBlock& block);
    // The engine chose the selection `serial` by itself (the next track of an overlap).
    void noteAdvanced(juce::uint32 serial) noexcept
    {
        advancedSelection = serial;
        hasAdvanced = true;
    }
    void forgetAdvance() noexcept { hasAdvanced = false; }
    // Whether the current selection is still the one the engine chose.
    bool wasAdvancedInto() const noexcept;
    // The user leaves the playing track for another while it may sound.
    void leaveAudibly(const EngineBlock& block);
    // The current track starts afresh (a new selection of it); what played is left with its seam.
    void restartCurrent(const EngineBlock& block);

private:
    TransportState& transport;
    CurrentTrack& track;
    VoiceMix& voices;
    FadeToStop& fadeToStop;
    // The selection serial of the last track the engine chose by itself (valid while hasAdvanced).
    juce::uint32 advancedSelection = 0;
    bool hasAdvanced = false;
};
