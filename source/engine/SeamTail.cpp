/*
 * Holds a stereo tail of old audio across a jump: capture renders the upcoming frames into
 * scratch, folds in what an earlier tail still had to play, and makes the result the tail. mixInto
 * then adds it to later blocks under a falling equal-power fade until played reaches length.
 */
#include "engine/SeamTail.h"

#include "common/EqualPowerCurve.h"

#include <algorithm>

SeamTail::SeamTail()
    : storage((size_t)(4 * maxFrames), 0.0f)
{
    channels = {storage.data(), storage.data() + maxFrames};
    scratch = {storage.data() + 2 * maxFrames, storage.data() + 3 * maxFrames};
}

int SeamTail::rampFramesFor(float seconds, float hostRate) noexcept
{
    if (!(seconds > 0.0f) || !(hostRate > 0.0f))
        return 0;
    // The negated tests send NaN to 0 as well. For example, 0.005 s at 48000 Hz gives 240 frames,
    // and 0.02 s at 192000 Hz clamps to 2048.
    return juce::jlimit(1, maxFrames, juce::roundToInt((double)seconds * (double)hostRate));
}

void SeamTail::capture(StreamAccess& access, TrackStream& stream, float gain, int numFrames) noexcept
{
    numFrames = juce::jlimit(1, maxFrames, numFrames);
    // A view on our storage: the buffer refers to it and allocates nothing.
    juce::AudioBuffer<float> view(scratch.data(), 2, numFrames);
    access.render(stream, view);

    // What is left of an earlier tail joins the new one with its fade as it stands now.
    const auto remaining = juce::jmin(numFrames, isActive() ? length - played : 0);
    for (size_t c = 0; c < 2; ++c)
    {
        for (int i = 0; i < numFrames; ++i)
            scratch[c][i] *= gain;
        for (int i = 0; i < remaining; ++i)
            scratch[c][i] +=
                channels[c][played + i] * EqualPowerCurve::falling((double)(played + i) / length);
        std::copy(scratch[c], scratch[c] + numFrames, channels[c]);
    }
    length = numFrames;
    played = 0;
}

void SeamTail::mixInto(juce::AudioBuffer<float>& buffer, int startFrame, int numFrames) noexcept
{
    const auto n = juce::jmin(numFrames, length - played);
    const auto numChannels = juce::jmin(2, buffer.getNumChannels());
    for (int c = 0; c < numChannels; ++c)
    {
        auto* out = buffer.getWritePointer(c, startFrame);
        for (int i = 0; i < n; ++i)
            out[i] +=
                channels[(size_t)c][played + i] * EqualPowerCurve::falling((double)(played + i) / length);
    }
    // Advances once per block, even when the buffer has fewer than two channels.
    played += n;
}
