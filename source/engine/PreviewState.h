#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

// What the preview output plays: one entry of the playlist (the selected row, which may be the
// playing one) from a position the user picked, at its own volume, never on the main output.
//
// The requests come from the message thread (the editor's PREVIEW button and key, a click in the
// waveform, OSC) and from MIDI on the playing thread; the playing thread carries them out at its
// next block (PreviewVoice) and publishes where the preview is; the track loader reads the request
// to keep the previewed file ready (Playlist::gatherWantedTracks). Every field is written whole;
// nothing here needs a lock.
class PreviewState
{
public:
    // The preview reads its own stream of the file, so that previewing the playing file at another
    // place never moves or shares the main output's cursor: the loader knows it by this id.
    static constexpr juce::uint64 previewIdBit = juce::uint64{1} << 63;
    static constexpr juce::uint64 streamIdOf(juce::uint64 entryId) noexcept { return entryId | previewIdBit; }

    // Any thread: plays the entry from `seconds` (a new request restarts it there).
    void start(juce::uint64 entryToPreview, float seconds) noexcept
    {
        entryId.store(entryToPreview);
        startSeconds.store(seconds);
        failed.store(false);
        playing.store(true);
        requestSerial.fetch_add(1);
    }
    // Any thread: the preview moves to `seconds` if it plays.
    void moveTo(float seconds) noexcept
    {
        startSeconds.store(seconds);
        requestSerial.fetch_add(1);
    }
    void stop() noexcept { playing.store(false); }

    // Where a preview of an entry starts: where the last preview of the same entry was, unless it
    // had reached the end; else the entry's cue.
    static float startSecondsFor(bool sameEntry, float lastPosition, float cue, float length) noexcept
    {
        const bool resumable =
            sameEntry && lastPosition >= 0.0f && lastPosition < length - minimumLeftSeconds;
        return resumable ? lastPosition : cue;
    }
    float resumeSecondsFor(juce::uint64 entry, float cue, float length) const noexcept
    {
        return startSecondsFor(entryId.load() == entry, positionSeconds.load(), cue, length);
    }
    static constexpr float minimumLeftSeconds = 0.5f;

    // The entry and the place the last request named. Written by start/moveTo (any thread); read by
    // the playing thread and the loader.
    std::atomic<juce::uint64> entryId{0};
    std::atomic<float> startSeconds{0.0f};
    // Counts requests; the playing thread restarts the preview when it changes.
    std::atomic<juce::uint32> requestSerial{0};
    // Whether the preview plays: set by start (any thread), cleared by stop (any thread) and by the
    // playing thread at the file's end or when the entry leaves the list.
    std::atomic<bool> playing{false};
    // The preview's own volume as a gain (1 = 0 dB). Written by the editor, OSC and a state restore;
    // read by the playing thread, which ramps to it over a block.
    std::atomic<float> gain{1.0f};

    // The row MIDI's PREVIEW starts: the editor's selected row (0: none). Message thread
    // writes, the playing thread reads.
    std::atomic<juce::uint64> selectedEntryId{0};

    // Published by the playing thread after each block: where the preview is in its file (seconds),
    // whether a host gave the plug-in a preview output at all, and whether the file could not be
    // opened.
    std::atomic<float> positionSeconds{0.0f};
    std::atomic<bool> outputConnected{false};
    std::atomic<bool> failed{false};
};
