#pragma once

#include "common/ReaderEpoch.h"
#include "playlist/PlaylistSnapshot.h"
#include "playlist/TrackStreamer.h"
#include "plugin/ExactStreamAccess.h"
#include "plugin/HostParameter.h"
#include "plugin/MidiLearnMap.h"
#include "plugin/Playlist.h"
#include "plugin/RealtimeStreamAccess.h"
#include "plugin/TransportState.h"

#include <array>

// The block-by-block engine: MIDI, which track plays, and the loop and end rules.
//
// It owns the play state: which entry it plays, on which TrackStream. It never opens, reads or
// closes a file in a real-time run: it plays what the track loader prepared through
// RealtimeStreamAccess, with silence while a stream or a block is not there yet. A run that must be
// exact goes through ExactStreamAccess instead; the choice is made once per block. Positions set
// from the message thread (drag, CUE, F10) are requests that the stream applies at the start of the
// next block.
//
// Threads: process() on the host's audio thread only (one block at a time); every field is that
// thread's. It reads the playlist through Playlist::read() inside the audio epoch, so every
// snapshot, entry, stream and block it loads stays alive until the block ends.
class PlaybackEngine
{
public:
    PlaybackEngine(Playlist& playlist, TransportState& transport, TrackStreamer& streamer,
                   MidiLearnMap& midiMap, ReaderEpoch& audioEpoch, const HostParameter& delay);

    void process(juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midiMessages, float hostRate,
                 bool realtime);

private:
    // What is playing. `entry` is compared by address and dereferenced only while it is in the
    // block's snapshot.
    struct Playback
    {
        PlaylistEntry* entry = nullptr;
        int indexHint = -1;
        TrackStream* stream = nullptr;
        juce::uint64 entryId = 0;
        juce::uint32 selection = 0;
        // Seconds by which the cue lies beyond the end (0 if it does not; may be infinite). The
        // start lands on the end, but the end rule still counts from the cue, as it did when the
        // cue itself was the start; dropped once the cursor is moved back into the track.
        float cueOverrun = 0.0f;
    };

    // The block's view and means, passed down the calls of one block.
    struct Block
    {
        const PlaylistSnapshot& snapshot;
        StreamAccess& access;
        float hostRate;
    };

    void handleMidi(const juce::MidiBuffer& midiMessages, const Block* consistentBlock);
    void performTrackAction(int action, const Block& block);
    // Returns whether `index` became current; `newSelection` then receives its selection serial.
    bool select(int index, const Block& block, juce::uint32* newSelection = nullptr);
    // Auto-advance: like select, remembering that the engine itself (not a user) chose the track.
    void advanceTo(int index, const Block& block);
    // Whether the current selection is still the one auto-advance made.
    bool wasAdvancedInto() const noexcept;
    // The track auto-advance reached cannot be opened: the next one follows at once (the gap was
    // heard after the track that ended), or playback stops after the last. A track the user
    // selected is waited for instead, as the loader retries it.
    void skipUnreadable(int index, const Block& block);
    TrackStream* streamFor(PlaylistEntry& entry, int index, const Block& block, int numSamples);
    void stopPlaying(const Block& block);
    void playTrack(juce::AudioBuffer<float>& buffer, PlaylistEntry& entry, TrackStream& stream,
                   const Block& block, bool mayChangeTrack);

    Playlist& playlist;
    TransportState& transport;
    TrackStreamer& streamer;
    MidiLearnMap& midiMap;
    ReaderEpoch& audioEpoch;
    const HostParameter& delay;

    RealtimeStreamAccess realtimeAccess;
    ExactStreamAccess exactAccess;
    Playback playback;
    // Track changes from MIDI that arrived while the message thread was moving the current index;
    // performed at the next block.
    std::array<int, 32> deferredActions{};
    int numDeferredActions = 0;
    // The selection serial of the last track auto-advance chose (valid while hasAdvanced).
    juce::uint32 advancedSelection = 0;
    bool hasAdvanced = false;
};
