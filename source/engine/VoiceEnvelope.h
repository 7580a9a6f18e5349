#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The gain that one playing stream (a voice) is heard with, applied to what its StreamAccess
// rendered: the track's loudness gain, the file's own fade-in and fade-out, and the short ramps
// and crossfades of the transport. It follows the heard position in the file itself (one output
// frame advances it by the stream's resampling ratio), so that the fades sit on the file's frames
// whatever the host's rate.
//
// A voice whose gain is exactly 1 everywhere in a block leaves the block untouched, so that a
// track with no fades, no ramp and no loudness gain plays sample for sample as it is decoded.
//
// Threads: the audio thread only (the playing voice's in VoiceMix, and an OutgoingVoice's);
// real-time safe.
class VoiceEnvelope
{
public:
    // What a track's start decides about its gain, in frames of the file.
    struct Shape
    {
        double framesPerOutputFrame = 1.0;
        double fileFrames = 0.0;
        double cueFrame = 0.0;
        double fadeInFrames = 0.0;
        double fadeOutFrames = 0.0;
        float gain = 1.0f;
    };

    // A start at `heardFrame`; the file's fade-in applies when the start is at (or, after a wait
    // for the disk, a little past) the cue.
    void start(const Shape& newShape, double heardFrame) noexcept;
    // The heard position moves (a seam, a jump): the fade-in no longer applies.
    void jump(double heardFrame) noexcept;
    // The voice rises from silence over numFrames output frames (equal-power), `alreadyDone` of them
    // behind it (a crossfade joined in the middle).
    void rampIn(int numFrames, int alreadyDone = 0) noexcept;
    // The voice falls from where it is to silence over numFrames output frames, `alreadyDone` of
    // them behind it, and stays silent after (equal-power).
    void rampOut(int numFrames, int alreadyDone = 0) noexcept;
    // Off while an A-B loop plays: its seam has a ramp of its own.
    void setFadeOutEnabled(bool enabled) noexcept { fadeOutEnabled = enabled; }

    // Multiplies the first two channels' numFrames frames from startFrame and advances.
    void apply(juce::AudioBuffer<float>& buffer, int startFrame, int numFrames) noexcept;
    // Advances without touching audio (a block the voice did not sound in).
    void advance(int numFrames) noexcept;

    // The gain of the next output frame.
    float currentGain() const noexcept;
    double getHeardFrame() const noexcept { return heardFrame; }
    bool isRampingOut() const noexcept { return rampingOut; }
    // A ramp out has reached silence.
    bool hasFallenSilent() const noexcept { return rampingOut && rampDone >= rampLength; }
    // Frames until a ramp out is over (0 when none runs).
    int rampOutFramesLeft() const noexcept { return rampingOut ? juce::jmax(0, rampLength - rampDone) : 0; }

private:
    float fileFadeAt(double frame) const noexcept;
    float rampAt(int done) const noexcept;
    // Whether no frame of the next numFrames can differ from unity.
    bool isUnityFor(int numFrames) const noexcept;

    Shape shape;
    double heardFrame = 0.0;
    bool fadeInActive = false;
    bool fadeOutEnabled = true;

    int rampLength = 0;
    int rampDone = 0;
    bool rampingOut = false;
    float rampOutFrom = 1.0f;
};
