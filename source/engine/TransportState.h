#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

// The transport flags and the current track, shared by the message thread (editor, playlist
// commands), the host's audio thread (engine) and the track loader (which reads the current index).
// Every field is written whole, by more than one thread; nothing here needs a lock.
class TransportState
{
public:
    // Any thread. Both return the new value.
    bool togglePlay() noexcept { return toggle(stopped); }
    bool toggleLoop() noexcept { return toggle(looping); }
    bool toggleFollowHost() noexcept { return toggle(followHost); }

    // The current entry's index (-1 = none yet; an index past the list also means none, see
    // TrackSelection::currentOf). Written by the message thread (selection,
    // removal) and the audio thread (end of track, MIDI, the first block of a non-empty list).
    std::atomic<int> currentIndex{-1};
    // Written by both threads: the editor's buttons and keys, MIDI, the end of the list.
    std::atomic<bool> stopped{true};
    std::atomic<bool> looping{false};
    // Set by the audio thread when a MIDI message arrives; the editor shows and clears it.
    std::atomic<bool> midiActivity{false};
    // HOST: written by the editor and a state restore, read by the audio thread (see
    // HostTransportFollower).
    std::atomic<bool> followHost{false};
    // Timeline mode, while HOST is on: the list is laid out on the host's timeline and plays what
    // the layout holds at the host's position (TimelineFollower). Written like followHost.
    std::atomic<bool> followTimeline{false};
    // Set by the audio thread while timeline mode finds no position in the host's blocks (the
    // editor says so); the player then stays stopped.
    std::atomic<bool> timelineWithoutPosition{false};
    // Where the list starts on the host's timeline, in seconds (0 or more): written by the editor
    // and a state restore, read by the audio thread.
    std::atomic<double> timelineStartSeconds{0.0};
    // The host's position at the last block that gave one while HOST was on (-1: none yet), for
    // "start at the host's current position": written by the audio thread, read by the editor.
    std::atomic<juce::int64> lastHostSample{-1};
    // VOL: written by the editor, read by the audio thread.
    std::atomic<float> outputGain{1.0f};
    // Counts the presses of FADE (any thread: the editor, MIDI); the audio thread follows them
    // (FadeToStop).
    std::atomic<juce::uint32> fadeToStopPresses{0};
    // MIDI's toggles of the current track's stop mark not yet carried out: counted by the playing
    // thread as it reads a block's MIDI (MidiTransportInput, which cannot see the playlist), taken by
    // the same thread after the block, once it reads the playlist outside an edit (ReelboxEngine).
    std::atomic<juce::uint32> pendingStopMarkToggles{0};
    // MIDI's last jump to a hot cue of the current track not yet carried out (1 ... 8; 0 = none), and
    // its requests to set the current track's segue or intro end at the play position (the bits of
    // PointRequest). Written and taken like pendingStopMarkToggles, by the playing thread alone.
    std::atomic<int> pendingHotCueJump{0};
    std::atomic<juce::uint32> pendingPointSets{0};
    // MIDI's presses of PREVIEW not yet carried out, counted like pendingStopMarkToggles and taken by
    // the playing thread at the preview's next block (PreviewVoice).
    std::atomic<juce::uint32> pendingPreviewToggles{0};
    enum PointRequest : juce::uint32
    {
        setSegue = 1u,
        setIntro = 2u
    };
    // Counts the selections that restart a track (both threads), so that the engine sees a
    // re-selection of the entry it is playing.
    std::atomic<juce::uint32> selectionSerial{0};

private:
    static bool toggle(std::atomic<bool>& flag) noexcept
    {
        auto expected = flag.load();
        while (!flag.compare_exchange_weak(expected, !expected))
        {
        }
        return !expected;
    }
};
