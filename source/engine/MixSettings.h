#pragma once

#include <atomic>

// How tracks join and how loud they play: the ramp at the transport's seams, the crossfade between
// tracks and the loudness target. Per instance. The crossfade and the target are saved with the
// project (MixSettingsState); the seam ramp is not, and every instance starts with 5 ms.
//
// Threads: written through the processor's setters (the editor's XFADE and TARGET knobs on the
// message thread, the renderer's options before it renders; no control sets the seam ramp) and by
// setStateInformation on the host's state thread (crossfade and target only). The audio
// thread (PlaybackEngine) loads each field at the moment it acts on it, so a change takes effect at
// the next such moment; see each field for when that is.
struct MixSettings
{
    // The ramp at every seam of the transport (pause, resume, jumps, loop seams, a track chosen
    // while one plays); 0 = hard cuts, as in versions before the ramps. Read each time the engine
    // makes a ramp (a seam, a pause, a resume, a track left while audible, a crossfade cut short);
    // a ramp that has started keeps its length.
    std::atomic<float> seamRampSeconds{0.005f};

    // Seconds by which the next track starts before the current one ends; 0 = none (the gap
    // `delay` applies instead). Read in every part of a block a track plays: whether the gap
    // applies, and the frame where the crossfade starts (TrackJoin). A crossfade takes its length
    // when it starts and keeps it.
    std::atomic<float> crossfadeSeconds{0.0f};
    // When on, each measured track plays with the gain that brings it to targetLufs, limited so that
    // its true peak stays at or below LoudnessGain::ceilingDbtp. Both are read when a track starts:
    // the gain is decided then and kept until the track starts again.
    std::atomic<bool> targetEnabled{false};
    std::atomic<float> targetLufs{-16.0f};
};
