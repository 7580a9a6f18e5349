#pragma once

#include "engine/PlaylistEntry.h"
#include "engine/PlaylistState.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

// Turns a restored state chunk's playlist into entries without blocking the thread that restored
// it. The host may restore on any thread, during playback, and again before the last restore is
// done (undo): request() only records the state and wakes a worker, which reads every entry's tags,
// length and rate (a missing or unreadable file gives an unreadable FileInfo and stays in the
// list). The message thread then hands the state and what was read to `apply`, which makes the
// entries and publishes them at once. A newer request replaces an older one that is not yet
// applied: the worker drops what it was reading and starts on the newer one.
//
// Until it is applied, the requested state is the processor's playlist as far as the host is
// concerned: getPending() lets the state chunk be written from it.
//
// Threads: request(), getPending() and the counters for any thread; `apply` runs on the message
// thread. `requested`, `requestedGeneration`, `readGeneration` and `readInfos` are shared with the
// worker under `lock`; the worker owns what it is reading.
class StateRestoreJob : private juce::Thread, private juce::AsyncUpdater
{
public:
    using Apply = std::function<void(const PlaylistState&, std::vector<PlaylistEntry::FileInfo>)>;

    StateRestoreJob(juce::AudioFormatManager& formats, Apply apply);
    // Stops the worker, even in the middle of counting a long compressed file's frames; a restore
    // not yet applied is dropped.
    ~StateRestoreJob() override;

    void request(PlaylistState state);
    std::optional<PlaylistState> getPending() const;

    // Entries read so far of the restore in progress, out of its size.
    int getNumRead() const { return numRead.load(); }
    int getNumToRead() const { return numToRead.load(); }

    // Message thread (tests, tools): waits until no restore waits to be applied, applying a read one
    // itself rather than through the message loop. Returns false on timeout.
    bool waitUntilApplied(int timeoutMs);

private:
    void run() override;
    void handleAsyncUpdate() override;

    juce::AudioFormatManager& formats;
    const Apply apply;

    juce::CriticalSection lock;
    std::optional<PlaylistState> requested;
    juce::uint64 requestedGeneration = 0;
    juce::uint64 readGeneration = 0;
    std::vector<PlaylistEntry::FileInfo> readInfos;

    std::atomic<int> numRead{0};
    std::atomic<int> numToRead{0};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(StateRestoreJob)
};
