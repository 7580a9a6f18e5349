#pragma once

#include "engine/PlaylistEntry.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <deque>
#include <vector>

class ReelboxEngine;

// Adds files and whole folder trees to the playlist without blocking the message thread. A worker
// thread walks each folder in the order of the blocking scan (DirectoryScanner) and reads each
// supported file's tags, length and rate; the message thread turns what it read into entries (the
// settings store belongs to that thread) and appends them, in the order of the walk. Items queued while the
// job runs are taken in turn after the ones before them, so a mix of files and folders keeps its order.
//
// The engine owns the job (ReelboxEngine::folderScan), so a scan goes on when the editor that
// started it closes, and stops when the engine is destroyed. Cancelling stops the walk, even in
// the middle of counting a long compressed file's frames (that file is left out); the files read
// up to then are still appended.
//
// A file may carry a stop mark (a loaded playlist's); its entry gets it as it is appended.
//
// Threads: every public function is for the message thread. `pendingItems`, `readFiles`,
// `acceptingWork` and `workerActive` are shared with the worker under `queueLock`; the counters
// are atomics.
class FolderScanJob : private juce::Thread, private juce::AsyncUpdater
{
public:
    // A file or folder to add. A file's stop mark goes to its entry; a folder's is ignored (the
    // files in it are not the row that was marked).
    struct Item
    {
        juce::File file;
        bool stopMark = false;
    };

    explicit FolderScanJob(ReelboxEngine& engine);
    // Stops the worker; what it read but was not yet appended is dropped.
    ~FolderScanJob() override;

    // Queues files and folders after everything queued so far and makes sure the worker runs.
    // Returns false, queuing nothing, once the job takes no more work (cancelled, or its worker has
    // run out of items and stopped).
    bool enqueue(const juce::Array<juce::File>& items);
    bool enqueueItems(const std::vector<Item>& items);

    // Hands the items to the engine's scan, starting a new one when there is none or when the
    // current one takes no more work. What an earlier job read is appended first, keeping order.
    static FolderScanJob& addInBackground(ReelboxEngine& engine, const juce::Array<juce::File>& items);
    static FolderScanJob& addItemsInBackground(ReelboxEngine& engine, const std::vector<Item>& items);

    void cancel();
    bool isCancelled() const { return cancelled.load(); }
    // Cancels and appends nothing more, not even what was read already: the playlist it was adding
    // to has been replaced (a restored project).
    void discard();

    // True while the worker runs or read files still wait to become entries.
    bool isBusy() const;
    // Supported files read by the worker so far.
    int getNumFilesFound() const { return numFilesFound.load(); }
    int getNumEntriesAdded() const { return numEntriesAdded; }
    // The first folder or file of the job, for the progress display.
    juce::File getFirstItem() const { return firstItem; }

    // Appends what the worker has read so far. Runs by itself after each batch it delivers.
    void appendReadEntries();
    // Waits for the worker to stop (it stops when the queue is empty or when cancelled). Returns
    // false on timeout.
    bool waitForWorker(int timeoutMs);

private:
    // What the worker read of one file, and the mark its entry gets.
    struct ReadFile
    {
        PlaylistEntry::FileInfo info;
        bool stopMark = false;
    };

    void run() override;
    void handleAsyncUpdate() override;
    void deliver(PlaylistEntry::FileInfo info, bool stopMark);
    static std::vector<Item> itemsOf(const juce::Array<juce::File>& files);

    ReelboxEngine& engine;
    const juce::String supportedWildcard;
    juce::File firstItem;

    juce::CriticalSection queueLock;
    std::deque<Item> pendingItems;
    std::vector<ReadFile> readFiles;
    bool acceptingWork = true;
    bool workerActive = false;

    std::atomic<bool> cancelled{false};
    std::atomic<int> numFilesFound{0};
    // Message thread only.
    int numEntriesAdded = 0;
    bool discarded = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FolderScanJob)
};
