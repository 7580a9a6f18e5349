#pragma once

#include "common/ReaderEpoch.h"
#include "engine/CurrentTrack.h"
#include "engine/EngineBlock.h"
#include "engine/FadeToStop.h"
#include "engine/GoGuard.h"
#include "engine/MidiLearnMap.h"
#include "engine/MidiTransportInput.h"
#include "engine/MixSettings.h"
#include "engine/PartPlan.h"
#include "engine/Playlist.h"
#include "engine/PlaylistSnapshot.h"
#include "engine/ShowSettings.h"
#include "engine/TimelinePlayback.h"
#include "engine/TrackChanger.h"
#include "engine/TrackEndRule.h"
#include "engine/TrackEventQueue.h"
#include "engine/TransportState.h"
#include "engine/VoiceMix.h"
#include "streaming/ExactStreamAccess.h"
#include "streaming/RealtimeStreamAccess.h"
#include "streaming/TrackStreamer.h"

#include <array>
#include <atomic>
#include <limits>
#include <optional>
#include <vector>

// The block-by-block engine: MIDI, which track plays, and the loop and end rules.
//
// It owns the play state: which entry it plays, on which TrackStream. It never opens, reads or
// closes a file in a real-time run: it plays what the track loader prepared through
// RealtimeStreamAccess, with silence while a stream or a block is not there yet. A run that must be
// exact goes through ExactStreamAccess instead; the choice is made once per block. Positions set
// from the message thread (drag, CUE, F10) are requests that the stream applies at the start of the
// next block.
//
// Gain is a layer over what the access renders, which VoiceMix keeps; the engine tells it when the
// heard audio jumps and which stream plays. The playing stream is a voice with its VoiceEnvelope
// (loudness gain, the file's fades, ramps). Whatever makes the heard audio jump while it sounds
// (pause, resume, CUE, F10, a drag, a loop seam, another track chosen while one plays) renders a
// short SeamTail of the old audio first, which fades out while the new audio ramps in. With a
// crossfade set, the playing voice becomes the outgoing voice a crossfade before its end and fades
// out while the next track fades in; with a gap below 0 it plays on to its end under the next one
// (TrackJoin): at most two voices sound at once. A track that starts at its
// cue with nothing before it, and a track that plays through, are not touched.
//
// The engine's own changes of track go through TrackChanger; timeline mode's locates through
// TimelinePlayback.
//
// Threads: process() on the playing thread only (one block at a time): a host's audio thread, or
// the caller of an offline render; ReelboxEngine::render gives it the audio role, which process()
// asserts. Every field is that thread's (the voices too); track events leave through `events`
// without a lock. It reads the playlist through Playlist::read() inside the audio epoch, so every
// snapshot, entry, stream and block it loads stays alive until the block ends.
class PlaybackEngine
{
public:
    PlaybackEngine(Playlist& playlist, TransportState& transport, TrackStreamer& streamer,
                   MidiLearnMap& midiMap, ReaderEpoch& audioEpoch, const std::atomic<float>& gapSeconds,
                   const MixSettings& mix, const ShowSettings& show, TrackEventQueue& events);

    // `timelineSample`: the host's position while timeline mode follows it (see TimelineFollower).
    void process(juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midiMessages, float hostRate,
                 bool realtime, ResamplingQuality quality, std::optional<juce::int64> timelineSample = {});

private:
    using Block = EngineBlock;

    // MIDI's transport actions for this block (those held back from the last one first).
    void followMidi(const juce::MidiBuffer& midiMessages, StreamAccess& access, float hostRate,
                    ResamplingQuality quality);
    // Timeline mode's block: silence before the list's start, then what the layout holds at the
    // host's position.
    void renderOnTimeline(juce::AudioBuffer<float>& buffer, const Block& block, juce::int64 hostSample,
                          int index);
    void performTrackAction(int action, const Block& block);
    // The track the engine moved to cannot be opened: the next one follows at once (the gap was
    // heard after the track that ended), or playback stops after the last. A track the user
    // selected is waited for instead, as the loader retries it.
    void skipUnreadable(int index, const Block& block);
    // A track that cannot be opened and that the engine does not move over by itself (the user
    // chose it): said once per choice.
    void reportCouldNotOpen(const PlaylistEntry& entry, int index);
    // A move the message thread asked for since the last block (drag, CUE, F10).
    void applyRequestedMove(TrackStream& stream, const Block& block);
    // LOOP with point B: past B the heard audio jumps to A.
    void followLoopPoints(PlaylistEntry& entry, TrackStream& stream, const Block& block);
    // Plays the track into the buffer up to where the next is due; returns the frames it used (all
    // of them unless the track ended or looped inside the buffer).
    int playTrack(juce::AudioBuffer<float>& buffer, PlaylistEntry& entry, TrackStream& stream,
                  const Block& block, bool mayChangeTrack);
    // How much of the block the track plays before the next is due, and how the two join.
    PartPlan planPart(const PlaylistEntry& entry, const TrackStream& stream, const Block& block, bool looping,
                      bool mayChangeTrack, int numFrames);
    // The rest of the track that the next one starts over, in output frames, and whether it fades.
    struct Overlap
    {
        int frames = 0;
        bool fades = false;
    };
    void followEndRule(TrackEndRule::Outcome outcome, PlaylistEntry& entry, TrackStream& stream,
                       const Block& block, Overlap overlap);
    // The block's tracks, one part after another, and the other voices under them.
    void renderTracks(juce::AudioBuffer<float>& buffer, const Block& block, bool consistent, int index);
    // Which track plays in this part of the block, and its audio; returns the frames it used.
    int renderCurrent(juce::AudioBuffer<float>& buffer, const Block& block, bool consistent, int index);

    // Play was switched off: what sounds fades out; the playing track ramps in when play resumes.
    void pause(const Block& block);
    // The playing voice goes on (fading out, for a crossfade) under the next track, which the engine
    // chooses by itself and which starts at once.
    void startOverlap(const Block& block, Overlap overlap);
    // A stop mark or FADE ends the show's segment: playback stops, and the next track becomes
    // current at its cue, ready for the next GO.
    void stopAndCueNext(const Block& block, TrackEvent::Reason reason);
    // Queues a track event at the frame where the block stands (eventFrame).
    void tell(TrackEvent event);

    Playlist& playlist;
    TransportState& transport;
    TrackStreamer& streamer;
    ReaderEpoch& audioEpoch;
    // Seconds of silence after each track (the host parameter "delay").
    const std::atomic<float>& delay;
    const MixSettings& mix;
    TrackEventQueue& events;

    RealtimeStreamAccess realtimeAccess;
    ExactStreamAccess exactAccess;
    VoiceMix voices;
    // What is playing (after voices, which it uses).
    CurrentTrack track;
    FadeToStop fadeToStop;
    TrackChanger changer;
    TimelinePlayback timeline;
    // The block's size, where the current part starts in it, and how far the tail and the outgoing
    // voice are mixed into it.
    int blockFrames = 0;
    int partStart = 0;
    int othersMixedTo = 0;
    // The frame of the block that the events told now happen at.
    int eventFrame = 0;
    // MIDI's transport actions, track changes held back while the index moves.
    MidiTransportInput midiInput;
    // The frames this engine has rendered: the clock MIDI's presses of GO are guarded on.
    juce::int64 framesRendered = 0;
    // The selection serial whose unopenable track was last reported (see reportCouldNotOpen).
    juce::uint32 reportedUnopenedSelection = std::numeric_limits<juce::uint32>::max();
};
