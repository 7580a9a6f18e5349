#pragma once

#include "engine/MixSettings.h"
#include "engine/OutgoingVoice.h"
#include "engine/PlaylistEntry.h"
#include "engine/SeamTail.h"
#include "engine/VoiceEnvelope.h"
#include "streaming/StreamAccess.h"
#include "streaming/TrackStreamer.h"

#include <juce_audio_basics/juce_audio_basics.h>

// What is heard of the tracks, as a gain layer over what the access renders: the playing voice's
// VoiceEnvelope (loudness gain, the file's fades, ramps), the SeamTail of audio that just jumped
// away, and the OutgoingVoice of a crossfade. It decides how the heard audio changes when it jumps
// (a seam: the old audio fades out while the new ramps in), when play pauses, when the user leaves
// a sounding track, and when a track fades into the next; which track plays is PlaybackEngine's
// business, which hands it the playing stream.
//
// Threads: the playing thread's (a field of PlaybackEngine), one block at a time; constructed on
// the message thread, where the tail's and the outgoing voice's storage is allocated once.
class VoiceMix
{
public:
    VoiceMix(TrackStreamer& streamer, const MixSettings& mix);

    // The ramp at a seam in output frames at the host's rate (0: hard cuts).
    int rampFrames(float hostRate) const;

    // The playing voice starts at `start` (file frames) with the entry's fades and loudness gain.
    // It ramps in after a user's change of track that left audio sounding, and fades in over the
    // crossfade after a crossfade began.
    void startVoice(const PlaylistEntry& entry, const TrackStream& stream, juce::int64 start, float hostRate);
    // Play resumes on a voice that was paused while it sounded.
    void resumeVoice(float hostRate);
    // The playing voice's gain over the block it rendered. The file's fade-out is off while an A-B
    // loop plays, since the loop never reaches the end.
    void applyVoiceGain(juce::AudioBuffer<float>& buffer, bool fadeOutEnabled);
    // The playing voice ramps out over `frames` from the level heard now (FADE); a ramp in (a seam,
    // a resume, a new track) ends it.
    void fadePlayingOut(int frames) noexcept { envelope.rampOut(frames); }
    bool isPlayingFadingOut() const noexcept { return envelope.isRampingOut(); }
    bool hasPlayingFallenSilent() const noexcept { return envelope.hasFallenSilent(); }
    // Where in the file (frames) the playing voice's heard audio is.
    double getHeardFrame() const { return envelope.getHeardFrame(); }
    bool isCrossfading() const noexcept { return outgoing.isSounding(); }
    // Output frames until the outgoing voice is over (0 when none sounds).
    juce::int64 outgoingFramesLeft() const noexcept { return outgoing.framesLeft(); }

    // The heard audio of the playing stream jumps to `target` (file frames): tail, move, ramp in.
    void seam(TrackStream& stream, juce::int64 target, StreamAccess& access, float hostRate);
    // The playing stream moves to `target` while nothing of it sounds, so there is no tail to fade.
    void moveSilently(TrackStream& stream, juce::int64 target);
    // The playing stream starts again at `target` after its end (a loop): nothing of it sounds or is
    // buffered, so the start follows the end on the next frame, as a track's start does.
    void restartAfterEnd(TrackStream& stream, juce::int64 target);
    // The user leaves the playing stream (null: none) for another track; `audible`: the last block
    // rendered it.
    void leave(TrackStream* playing, bool audible, StreamAccess& access, float hostRate);
    // Play was switched off: what sounds fades out. Returns whether the playing stream sounded and
    // was moved back to what was heard last, where it ramps in when play resumes.
    bool pause(TrackStream* playing, bool audible, StreamAccess& access, float hostRate);
    // The playing stream becomes the outgoing voice under the next track for the last `frames` of
    // it: with `fades`, a crossfade (it fades out and the next voice to start fades in over them),
    // else it plays on to its end as it is and the next voice starts as it would after a gap.
    // `alreadyDone`: output frames of the overlap already behind it (a timeline's locate into it).
    void beginOverlap(TrackStream& playing, int frames, bool fades, int alreadyDone = 0);
    // Mixes what sounds besides the playing voice: the seam tail and the outgoing voice.
    void mixOthers(juce::AudioBuffer<float>& buffer, StreamAccess& access);

private:
    void cutOutgoingShort(float hostRate);

    const MixSettings& mix;
    VoiceEnvelope envelope;
    SeamTail tail;
    OutgoingVoice outgoing;
    // The next voice to start follows audible audio: it ramps in (a seam) or fades in (crossfade).
    bool rampNextStart = false;
    int crossfadeNextStart = 0;
    int crossfadeNextDone = 0;
};
