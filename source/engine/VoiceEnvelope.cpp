/*
 * Computes a voice's gain for each output frame as the loudness gain times the file's fade-in and
 * fade-out times the transport ramp. start sets the shape, and rampIn and rampOut restart the ramp
 * counter. Every block must then go through apply or advance so that heardFrame and rampDone
 * follow what is heard. apply skips the multiply when isUnityFor finds unity throughout the block.
 */
#include "engine/VoiceEnvelope.h"

#include "common/EqualPowerCurve.h"

void VoiceEnvelope::start(const Shape& newShape, double startFrame) noexcept
{
    shape = newShape;
    heardFrame = startFrame;
    // A start before the cue gets no fade-in. A zero-length fade-in never turns it on, which also
    // keeps fileFadeAt from dividing by zero.
    fadeInActive = shape.fadeInFrames > 0.0 && startFrame >= shape.cueFrame;
    rampLength = 0;
    rampDone = 0;
    rampingOut = false;
}

void VoiceEnvelope::jump(double frame) noexcept
{
    heardFrame = frame;
    fadeInActive = false;
}

void VoiceEnvelope::rampIn(int numFrames, int alreadyDone) noexcept
{
    rampingOut = false;
    // A zero-length ramp in leaves rampDone equal to rampLength, so rampAt returns full level at
    // once.
    rampLength = juce::jmax(0, numFrames);
    rampDone = juce::jlimit(0, rampLength, alreadyDone);
}

void VoiceEnvelope::rampOut(int numFrames, int alreadyDone) noexcept
{
    // From the level heard now, so that a ramp out in the middle of another ramp has no step.
    rampOutFrom = rampAt(rampDone);
    rampingOut = true;
    // At least one frame, so rampAt never divides by zero and a request for zero frames still
    // falls silent after one frame.
    rampLength = juce::jmax(1, numFrames);
    rampDone = juce::jlimit(0, rampLength, alreadyDone);
}

float VoiceEnvelope::rampAt(int done) const noexcept
{
    if (rampingOut)
        return done >= rampLength ? 0.0f : rampOutFrom * EqualPowerCurve::falling((double)done / rampLength);
    if (done >= rampLength)
        return 1.0f;
    return EqualPowerCurve::rising((double)done / rampLength);
}

float VoiceEnvelope::fileFadeAt(double frame) const noexcept
{
    float gain = 1.0f;
    if (fadeInActive && frame < shape.cueFrame + shape.fadeInFrames)
        gain *= EqualPowerCurve::rising((frame - shape.cueFrame) / shape.fadeInFrames);
    // The fade-out applies the rising curve to the frames left: with 1000 file frames and a
    // 100-frame fade, frame 950 gets rising(0.5).
    if (fadeOutEnabled && shape.fadeOutFrames > 0.0 && frame > shape.fileFrames - shape.fadeOutFrames)
        gain *= EqualPowerCurve::rising((shape.fileFrames - frame) / shape.fadeOutFrames);
    return gain;
}

float VoiceEnvelope::currentGain() const noexcept
{
    return shape.gain * fileFadeAt(heardFrame) * rampAt(rampDone);
}

bool VoiceEnvelope::isUnityFor(int numFrames) const noexcept
{
    // A loudness gain other than 1, an unfinished ramp or any ramp out each rule out unity,
    // whatever the fades.
    if (shape.gain != 1.0f || rampingOut || rampDone < rampLength)
        return false;
    const auto last = heardFrame + shape.framesPerOutputFrame * numFrames;
    if (fadeInActive && heardFrame < shape.cueFrame + shape.fadeInFrames)
        return false;
    return !(fadeOutEnabled && shape.fadeOutFrames > 0.0 && last > shape.fileFrames - shape.fadeOutFrames);
}

void VoiceEnvelope::apply(juce::AudioBuffer<float>& buffer, int startFrame, int numFrames) noexcept
{
    if (isUnityFor(numFrames))
    {
        advance(numFrames);
        return;
    }

    const auto numChannels = juce::jmin(2, buffer.getNumChannels());
    float* channels[2] = {numChannels > 0 ? buffer.getWritePointer(0, startFrame) : nullptr,
                          numChannels > 1 ? buffer.getWritePointer(1, startFrame) : nullptr};
    for (int i = 0; i < numFrames; ++i)
    {
        const auto gain = currentGain();
        for (int c = 0; c < numChannels; ++c)
            channels[c][i] *= gain;
        heardFrame += shape.framesPerOutputFrame;
        if (rampDone < rampLength)
            ++rampDone;
    }
    if (fadeInActive && heardFrame >= shape.cueFrame + shape.fadeInFrames)
        fadeInActive = false;
}

void VoiceEnvelope::advance(int numFrames) noexcept
{
    heardFrame += shape.framesPerOutputFrame * numFrames;
    rampDone = juce::jmin(rampLength, rampDone + numFrames);
    if (fadeInActive && heardFrame >= shape.cueFrame + shape.fadeInFrames)
        fadeInActive = false;
}
