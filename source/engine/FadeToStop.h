#pragma once

#include "engine/ShowSettings.h"
#include "engine/TransportState.h"
#include "engine/VoiceMix.h"

// FADE: the playing track fades out over the set time, then playback stops with the next track
// current at its cue, as at a stop mark. A second press during the fade stops at once (with the
// seam's short ramp, so without a click). The presses are counted in TransportState by any thread;
// the fade is the playing voice's ramp out, so a jump that ramps the voice in again (a drag, CUE)
// ends the fade and the track plays on.
//
// Threads: the playing thread's (a field of PlaybackEngine), one block at a time.
class FadeToStop
{
public:
    FadeToStop(TransportState& transport, VoiceMix& voices, const ShowSettings& show) noexcept;

    // At the block's start: presses since the last block begin the fade or cut it short. `sounding`:
    // a track plays and is heard, so there is something to fade.
    void followPresses(bool sounding, float hostRate) noexcept;
    // After a part: whether the fade has reached silence (the engine then stops and cues the next
    // track, and calls reset).
    bool hasFadedOut() noexcept;
    bool isFading() const noexcept { return fading; }
    void reset() noexcept { fading = false; }

private:
    TransportState& transport;
    VoiceMix& voices;
    const ShowSettings& show;
    juce::uint32 seenPresses = 0;
    bool fading = false;
};
