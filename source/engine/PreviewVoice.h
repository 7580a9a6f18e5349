#pragma once

#include "engine/PlaylistSnapshot.h"
#include "engine/PreviewState.h"
#include "engine/TransportState.h"
#include "streaming/TrackStreamer.h"

#include <juce_audio_basics/juce_audio_basics.h>

// Plays the preview output: the entry PreviewState names, from the position it names, on the
// preview's own stream of the file (see PreviewState::streamIdOf), so that nothing it does reaches
// the main output's streams or samples.
//
// In a real-time run it plays only what the track loader prepared (the preview is a stream role the
// loader reads ahead on, after the main output's), with silence until the stream is there; in a run
// that must be exact it opens and decodes on the calling thread, as the main output does. A move
// while it plays ramps in over the seam ramp, as a jump on the main output does; a stop ramps out
// over one block.
//
// Threads: render() on the playing thread only; every field is that thread's.
class PreviewVoice
{
public:
    PreviewVoice(PreviewState& state, TransportState& transport, TrackStreamer& streamer) noexcept;

    struct Block
    {
        const PlaylistSnapshot& snapshot;
        float hostRate;
        ResamplingQuality quality;
        bool realtime;
        // The seam ramp's length (MixSettings::seamRampSeconds) at the host's rate: a move ramps in
        // over it (0: a hard cut).
        int rampFrames;
    };
    // Renders one block into the output's first two channels; `output` is null when the host gave
    // the plug-in no preview output (the preview then stops and says so).
    void render(juce::AudioBuffer<float>* output, const Block& block);

private:
    // MIDI's presses of PREVIEW (TransportState::pendingPreviewToggles): the selected row starts
    // where its last preview was, or at its cue; a playing preview stops.
    void takeTogglePresses(const PlaylistSnapshot& snapshot);
    // The preview's stream of the named entry, started at the requested position; null while it
    // cannot play yet.
    TrackStream* startStream(const Block& block, int numSamples);
    void release(bool realtime);
    void applyGain(juce::AudioBuffer<float>& output, int numSamples, int rampFrames, bool stopping);

    PreviewState& state;
    TransportState& transport;
    TrackStreamer& streamer;

    TrackStream* stream = nullptr;
    juce::uint32 appliedSerial = 0;
    juce::uint64 streamEntryId = 0;
    // The gain the last block ended on, and the ramp-in a move starts.
    float lastGain = 0.0f;
    bool rampIn = false;
    // The stream was stopped in the middle of sound: the next block fades it out.
    bool sounding = false;
};
