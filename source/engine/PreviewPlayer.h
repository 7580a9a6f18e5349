#pragma once

#include "common/ReaderEpoch.h"
#include "engine/MixSettings.h"
#include "engine/Playlist.h"
#include "engine/PreviewState.h"
#include "engine/PreviewVoice.h"
#include "streaming/TrackStreamer.h"

// The preview output's side of the engine: the requests (PREVIEW from the editor, a key, OSC; a
// click in the waveform), kept in PreviewState, and the block the playing thread renders from them
// through PreviewVoice after the main output's.
//
// Threads: toggle, start, move and stop on any thread but the audio thread (toggle without an entry
// reads the playlist: the message thread); render on the playing thread.
class PreviewPlayer
{
public:
    PreviewPlayer(PreviewState& state, const Playlist& playlist, TransportState& transport,
                  TrackStreamer& streamer, ReaderEpoch& audioEpoch, const MixSettings& mix) noexcept;

    // Stops a playing preview, else plays the entry (null: the editor's selected row, else the
    // current one) from where its last preview was, or from its cue.
    void toggle(const PlaylistEntry* entry);
    void start(const PlaylistEntry& entry, float seconds);
    void move(float seconds);
    void stop() noexcept { state.stop(); }

    // One block into the preview output (null: the host gave the plug-in none).
    void render(juce::AudioBuffer<float>* output, float hostRate, ResamplingQuality quality, bool realtime);

private:
    const PlaylistEntry* selectedOrCurrent() const;

    PreviewState& state;
    const Playlist& playlist;
    TrackStreamer& streamer;
    ReaderEpoch& audioEpoch;
    const MixSettings& mix;
    // The playing thread's.
    PreviewVoice voice;
};
