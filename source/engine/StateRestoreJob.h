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
// list). The message thread hands the state and what was read to `apply`, which makes the entries
// and publishes them at once: when everything was read within a moment, all of it; else what was
// read by then, the other rows shown unchecked (PlaylistEntry::isChecked), which `fill` then
// replaces in batches as the worker reads on (see shouldHandOver). A newer request replaces an
// older one: the worker drops what it was reading and starts on the newer one.
//
// Until the list is shown, the requested state is the processor's playlist as far as the host is
// concerned: getPending() lets the state chunk be written from it. After that the list itself is.
//
// Threads: request(), getPending() and the counters for any thread; `apply` and `fill` run on the
// message thread. `requested`, the generations, `readInfos`, `readFinished`, `filledRows` and
// `complete` are shared with the worker under `lock`; the worker owns what it is reading.
class StateRestoreJob : private juce::Thread, private juce::AsyncUpdater, private juce::Timer
{
public:
    // The state and the infos of its first rows (all of them, or those read so far).
    using Apply = std::function<void(const PlaylistState&, std::vector<PlaylistEntry::FileInfo>)>;
    // The infos of rows firstRow, firstRow + 1, ... of the list that `apply` showed.
    using Fill = std::function<void(size_t firstRow, std::vector<PlaylistEntry::FileInfo>)>;

    // How long the worker reads before the list is shown, and then between two batches.
    static constexpr double showAfterMs = 150.0;
    static constexpr double fillEveryMs = 250.0;

    StateRestoreJob(juce::AudioFormatManager& formats, Apply apply, Fill fill);
    // Stops the worker, even in the middle of counting a long compressed file's frames; a restore
    // not yet applied is dropped.
    ~StateRestoreJob() override;

    void request(PlaylistState state);
    std::optional<PlaylistState> getPending() const;

    // Entries read so far of the restore in progress, out of its size.
    int getNumRead() const { return numRead.load(); }
    int getNumToRead() const { return numToRead.load(); }

    // Message thread (tests, tools): waits until no restore waits to be applied or filled in,
    // applying what was read itself rather than through the message loop. Returns false on timeout.
    bool waitUntilApplied(int timeoutMs);

    // Whether the message thread takes what the worker read now: everything once it finished;
    // before the list is shown, showAfterMs after the request (with whatever was read by then);
    // after, every fillEveryMs.
    static bool shouldHandOver(bool shown, bool finished, double sinceRequestMs, double sinceHandOverMs);

private:
    // Worker: reads the files of one request; false when it must stop.
    bool readAll(juce::uint64 generation, const juce::StringArray& paths);
    // Message thread: shows the list or fills in rows when shouldHandOver says so.
    void handOver();
    void handleAsyncUpdate() override;
    void timerCallback() override;
    void run() override;

    juce::AudioFormatManager& formats;
    const Apply apply;
    const Fill fill;

    juce::CriticalSection lock;
    std::optional<PlaylistState> requested;
    juce::uint64 requestedGeneration = 0;
    // The request whose infos wait in readInfos, and the one whose list is shown.
    juce::uint64 readGeneration = 0;
    juce::uint64 shownGeneration = 0;
    std::vector<PlaylistEntry::FileInfo> readInfos;
    bool readFinished = false;
    // Rows of the shown list handed to apply or fill so far.
    size_t filledRows = 0;
    // No restore waits to be shown or filled in.
    bool complete = true;
    // When the current request came, and when the message thread last took rows (steady clock).
    double requestedAtMs = 0.0;
    double handedOverAtMs = 0.0;

    std::atomic<int> numRead{0};
    std::atomic<int> numToRead{0};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(StateRestoreJob)
};
