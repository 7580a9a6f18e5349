/*
 * Keeps a track that is being left audible: take() moves the stream from the streamer's playing
 * role to its outgoing role with a copy of the envelope, then the voice either ramps out or plays
 * to the end; mixInto() adds it to each block through a fixed stereo scratch buffer and releases
 * the stream once it is over.
 */
#include "engine/OutgoingVoice.h"

#include "engine/TrackEndRule.h"

OutgoingVoice::OutgoingVoice(TrackStreamer& streamerToUse)
    : streamer(streamerToUse)
    , scratch((size_t)(2 * scratchFrames), 0.0f)
{
}

void OutgoingVoice::begin(TrackStream& playingStream, const VoiceEnvelope& playingEnvelope, int frames,
                          int alreadyDone) noexcept
{
    take(playingStream, playingEnvelope);
    envelope.rampOut(frames, alreadyDone);
}

void OutgoingVoice::beginPlayingToEnd(TrackStream& playingStream,
                                      const VoiceEnvelope& playingEnvelope) noexcept
{
    take(playingStream, playingEnvelope);
    playsToEnd = true;
}

void OutgoingVoice::take(TrackStream& playingStream, const VoiceEnvelope& playingEnvelope) noexcept
{
    streamer.setRole(StreamRole::outgoing, &playingStream);
    streamer.setRole(StreamRole::playing, nullptr);
    stream = &playingStream;
    envelope = playingEnvelope;
    // Clears both flags left over from any earlier track this voice carried.
    wasCutShort = false;
    playsToEnd = false;
}

juce::int64 OutgoingVoice::framesLeft() const noexcept
{
    if (stream == nullptr)
        return 0;
    // While ramping, the ramp's remaining frames bound the voice, not the track's end.
    if (envelope.isRampingOut())
        return envelope.rampOutFramesLeft();
    return TrackEndRule::framesHearingTrack(envelope.getHeardFrame(), (double)stream->getTotalLength(),
                                            stream->getResamplingRatio());
}

bool OutgoingVoice::isOver() const noexcept
{
    if (envelope.hasFallenSilent())
        return true;
    // No frame hears the track any more (the same hair's breadth as the playing voice's end).
    return playsToEnd && !envelope.isRampingOut() && framesLeft() == 0;
}

void OutgoingVoice::cutShort(int frames) noexcept
{
    // Only the first cut counts: a second call keeps the ramp already started.
    if (stream == nullptr || wasCutShort)
        return;
    envelope.rampOut(frames);
    wasCutShort = true;
}

void OutgoingVoice::mixInto(juce::AudioBuffer<float>& buffer, StreamAccess& access) noexcept
{
    if (stream == nullptr)
        return;
    const auto numFrames = buffer.getNumSamples();
    float* channels[2] = {scratch.data(), scratch.data() + scratchFrames};
    const auto numChannels = juce::jmin(2, buffer.getNumChannels());
    // Stops once the voice is over, leaving the rest of the block untouched.
    for (int done = 0; done < numFrames && !isOver();)
    {
        // Works in chunks no longer than the scratch: with 256 scratch frames, a 600-frame block
        // takes 256, 256 and 88.
        auto count = juce::jmin(scratchFrames, numFrames - done);
        // A voice that plays to its end stops on the frame its track ends, as the playing voice
        // does: the resampler's ringing past the end is not heard.
        if (playsToEnd && !envelope.isRampingOut())
            count = (int)juce::jmin((juce::int64)count, framesLeft());
        juce::AudioBuffer<float> view(channels, 2, count);
        const auto missing = access.render(*stream, view);
        if (missing > 0)
            streamer.noteMissingFrames(missing);
        envelope.apply(view, 0, count);
        // Only the output's first two channels receive the voice; a mono output gets just the
        // left.
        for (int c = 0; c < numChannels; ++c)
            buffer.addFrom(c, done, view, c, 0, count);
        done += count;
    }
    if (isOver())
        release();
}

void OutgoingVoice::release() noexcept
{
    // The loader closes the stream when it no longer wants it.
    streamer.setRole(StreamRole::outgoing, nullptr);
    stream = nullptr;
}
