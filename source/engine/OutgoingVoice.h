#pragma once

#include "engine/VoiceEnvelope.h"
#include "streaming/StreamAccess.h"
#include "streaming/TrackStreamer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// The voice that goes on under the next track: the stream that was playing, with the envelope it
// had, ramping out over a crossfade or playing on to its end (a gap below 0). Its entry is never
// needed (it may leave the playlist meanwhile). It names its stream in the outgoing role
// (StreamRole::outgoing): the loader keeps the stream and reads ahead on it until the voice lets go
// of it, once it has fallen silent or ended.
//
// Threads: the playing thread's (PlaybackEngine's), one block at a time; constructed on the message
// thread, where its scratch buffer is allocated once.
class OutgoingVoice
{
public:
    explicit OutgoingVoice(TrackStreamer& streamer);

    bool isSounding() const noexcept { return stream != nullptr; }
    // Output frames until the voice is over (0 when none sounds).
    juce::int64 framesLeft() const noexcept;
    // Takes over the playing stream, as the envelope had it, fading out over `frames` output frames
    // (`alreadyDone` of them behind it). The loader is told before the playing slot is cleared, so
    // that one of the two names always covers the stream.
    void begin(TrackStream& playingStream, const VoiceEnvelope& playingEnvelope, int frames,
               int alreadyDone = 0) noexcept;
    // Takes over the playing stream, which plays on as it is until its end (an overlap without fades).
    void beginPlayingToEnd(TrackStream& playingStream, const VoiceEnvelope& playingEnvelope) noexcept;
    // Something cut in (a seam, a pause, another track): fades out within `frames`, once.
    void cutShort(int frames) noexcept;
    // Mixes the voice into the buffer, then lets go of it once it has fallen silent.
    void mixInto(juce::AudioBuffer<float>& buffer, StreamAccess& access) noexcept;

private:
    void take(TrackStream& playingStream, const VoiceEnvelope& playingEnvelope) noexcept;
    bool isOver() const noexcept;
    void release() noexcept;

    TrackStreamer& streamer;
    TrackStream* stream = nullptr;
    VoiceEnvelope envelope;
    bool wasCutShort = false;
    // Plays until its stream's end rather than until a fade-out is over.
    bool playsToEnd = false;
    // Where the voice renders before it is mixed (allocated once; long blocks go in chunks).
    static constexpr int scratchFrames = 2048;
    std::vector<float> scratch;
};
