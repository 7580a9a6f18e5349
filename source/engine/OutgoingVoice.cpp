#include "engine/OutgoingVoice.h"

OutgoingVoice::OutgoingVoice(TrackStreamer& streamerToUse)
    : streamer(streamerToUse)
    , scratch((size_t)(2 * scratchFrames), 0.0f)
{
}

void OutgoingVoice::begin(TrackStream& playingStream, const VoiceEnvelope& playingEnvelope,
                          int frames) noexcept
{
    streamer.setRole(StreamRole::outgoing, &playingStream);
    streamer.setRole(StreamRole::playing, nullptr);
    stream = &playingStream;
    envelope = playingEnvelope;
    envelope.rampOut(frames);
    wasCutShort = false;
}

void OutgoingVoice::cutShort(int frames) noexcept
{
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
    for (int done = 0; done < numFrames && !envelope.hasFallenSilent();)
    {
        const auto count = juce::jmin(scratchFrames, numFrames - done);
        juce::AudioBuffer<float> view(channels, 2, count);
        const auto missing = access.render(*stream, view);
        if (missing > 0)
            streamer.noteMissingFrames(missing);
        envelope.apply(view, 0, count);
        for (int c = 0; c < numChannels; ++c)
            buffer.addFrom(c, done, view, c, 0, count);
        done += count;
    }
    if (envelope.hasFallenSilent())
        release();
}

void OutgoingVoice::release() noexcept
{
    // The loader closes the stream when it no longer wants it.
    streamer.setRole(StreamRole::outgoing, nullptr);
    stream = nullptr;
}
