#include "engine/VoiceMix.h"

#include "common/FrameIndex.h"

#include "engine/FadeFit.h"
#include "engine/LoudnessGain.h"

VoiceMix::VoiceMix(TrackStreamer& streamer, const MixSettings& mixToUse)
    : mix(mixToUse)
    , outgoing(streamer)
{
}

int VoiceMix::rampFrames(float hostRate) const
{
    return SeamTail::rampFramesFor(mix.seamRampSeconds.load(), hostRate);
}

void VoiceMix::startVoice(const PlaylistEntry& entry, const TrackStream& stream, juce::int64 start,
                          float hostRate)
{
    const auto fileRate = (double)stream.getFileSampleRate();
    VoiceEnvelope::Shape shape;
    shape.framesPerOutputFrame = stream.getResamplingRatio();
    shape.fileFrames = (double)stream.getTotalLength();
    shape.cueFrame =
        (double)FrameIndex::fromSeconds(entry.getCue(), stream.getFileSampleRate(), stream.getTotalLength());
    const auto fades = FadeFit::fit((double)entry.getFadeIn() * fileRate,
                                    (double)entry.getFadeOut() * fileRate, shape.fileFrames - shape.cueFrame);
    shape.fadeInFrames = fades.in;
    shape.fadeOutFrames = fades.out;
    // Decided here and kept: a measurement that completes while the track plays applies from its
    // next start.
    if (mix.targetEnabled.load())
        shape.gain = LoudnessGain::linearFor(entry.getLoudness(), entry.getTruePeak(), mix.targetLufs.load());
    envelope.start(shape, (double)start);

    if (crossfadeNextStart > 0)
        envelope.rampIn(crossfadeNextStart, crossfadeNextDone);
    else if (rampNextStart)
        envelope.rampIn(rampFrames(hostRate));
    crossfadeNextStart = 0;
    crossfadeNextDone = 0;
    rampNextStart = false;
}

void VoiceMix::resumeVoice(float hostRate)
{
    envelope.rampIn(rampFrames(hostRate));
}

void VoiceMix::applyVoiceGain(juce::AudioBuffer<float>& buffer, bool fadeOutEnabled)
{
    envelope.setFadeOutEnabled(fadeOutEnabled);
    envelope.apply(buffer, 0, buffer.getNumSamples());
}

void VoiceMix::seam(TrackStream& stream, juce::int64 target, StreamAccess& access, float hostRate)
{
    envelope.jump((double)target);
    const auto frames = rampFrames(hostRate);
    if (frames == 0)
    {
        // A hard cut keeps what the resampler has buffered: it is heard first.
        stream.setNextReadPosition(target);
        return;
    }
    tail.capture(access, stream, envelope.currentGain(), frames);
    stream.restartAt(target);
    envelope.rampIn(frames);
}

void VoiceMix::moveSilently(TrackStream& stream, juce::int64 target)
{
    stream.setNextReadPosition(target);
    envelope.jump((double)target);
}

void VoiceMix::restartAfterEnd(TrackStream& stream, juce::int64 target)
{
    stream.restartAt(target);
    envelope.jump((double)target);
}

void VoiceMix::leave(TrackStream* playing, bool audible, StreamAccess& access, float hostRate)
{
    cutOutgoingShort(hostRate);
    if (playing == nullptr || !audible || rampFrames(hostRate) == 0)
        return;
    tail.capture(access, *playing, envelope.currentGain(), rampFrames(hostRate));
    rampNextStart = true;
    crossfadeNextStart = 0;
}

bool VoiceMix::pause(TrackStream* playing, bool audible, StreamAccess& access, float hostRate)
{
    rampNextStart = false;
    crossfadeNextStart = 0;
    cutOutgoingShort(hostRate);
    if (playing == nullptr || !audible || rampFrames(hostRate) == 0)
        return false;

    // The tail plays what follows; the stream then goes back to what was heard last, where play
    // resumes.
    const auto heard = envelope.getHeardFrame();
    tail.capture(access, *playing, envelope.currentGain(), rampFrames(hostRate));
    playing->restartAt(FrameIndex::clampToLength(heard, playing->getTotalLength()));
    return true;
}

void VoiceMix::beginOverlap(TrackStream& playing, int frames, bool fades, int alreadyDone)
{
    // The loader keeps the outgoing stream (and reads ahead on it) from now on; it no longer is the
    // playing one, so that a next track that cannot be read does not keep it open after its end.
    frames = juce::jmax(1, frames);
    alreadyDone = juce::jmax(0, alreadyDone);
    if (fades)
        outgoing.begin(playing, envelope, frames + alreadyDone, alreadyDone);
    else
        outgoing.beginPlayingToEnd(playing, envelope);
    rampNextStart = false;
    crossfadeNextStart = fades ? frames + alreadyDone : 0;
    crossfadeNextDone = fades ? alreadyDone : 0;
}

void VoiceMix::cutOutgoingShort(float hostRate)
{
    outgoing.cutShort(juce::jmax(1, rampFrames(hostRate)));
}

void VoiceMix::mixOthers(juce::AudioBuffer<float>& buffer, StreamAccess& access)
{
    if (tail.isActive())
        tail.mixInto(buffer, 0, buffer.getNumSamples());
    outgoing.mixInto(buffer, access);
}
