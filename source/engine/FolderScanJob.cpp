#include "engine/FolderScanJob.h"

#include "common/ThreadRole.h"
#include "engine/ReelboxEngine.h"
#include "media/DirectoryScanner.h"

namespace
{
// Long enough for the file being read and the folder listing being awaited to finish (the walk
// checks for cancellation every 50 ms); the bound only keeps a hung network mount from hanging the
// host for ever when the plug-in is unloaded.
constexpr int workerStopTimeoutMs = 20000;
} // namespace

FolderScanJob::FolderScanJob(ReelboxEngine& owner)
    : juce::Thread("Reelbox scan")
    , engine(owner)
    , supportedWildcard(owner.getFormatManager().getWildcardForAllFormats())
{
}

FolderScanJob::~FolderScanJob()
{
    cancel();
    stopThread(workerStopTimeoutMs);
    cancelPendingUpdate();
}

std::vector<FolderScanJob::Item> FolderScanJob::itemsOf(const juce::Array<juce::File>& files)
{
    std::vector<Item> items;
    items.reserve((size_t)files.size());
    for (const auto& file : files)
        items.push_back({file, false});
    return items;
}

bool FolderScanJob::enqueue(const juce::Array<juce::File>& items)
{
    return enqueueItems(itemsOf(items));
}

bool FolderScanJob::enqueueItems(const std::vector<Item>& items)
{
    bool mustStart = false;
    {
        const juce::ScopedLock lock(queueLock);
        if (!acceptingWork)
            return false;
        if (items.empty())
            return true;
        if (firstItem == juce::File())
            firstItem = items.front().file;
        pendingItems.insert(pendingItems.end(), items.begin(), items.end());
        mustStart = !workerActive;
        workerActive = true;
    }

    if (mustStart)
        startThread(juce::Thread::Priority::low);
    return true;
}

FolderScanJob& FolderScanJob::addInBackground(ReelboxEngine& engine, const juce::Array<juce::File>& items)
{
    return addItemsInBackground(engine, itemsOf(items));
}

FolderScanJob& FolderScanJob::addItemsInBackground(ReelboxEngine& engine, const std::vector<Item>& items)
{
    auto& slot = engine.folderScan;
    if (slot != nullptr && slot->enqueueItems(items))
        return *slot;

    if (slot != nullptr)
    {
        // The old worker is stopped before its last files are taken, so that none it reads after
        // a cancel is lost, and everything it read goes in before anything of the new job.
        slot->cancel();
        slot->stopThread(workerStopTimeoutMs);
        slot->appendReadEntries();
        slot.reset();
    }
    slot = std::make_unique<FolderScanJob>(engine);
    slot->enqueueItems(items);
    return *slot;
}

void FolderScanJob::cancel()
{
    signalThreadShouldExit();
    cancelled = true;
    const juce::ScopedLock lock(queueLock);
    acceptingWork = false;
    pendingItems.clear();
}

void FolderScanJob::discard()
{
    cancel();
    discarded = true;
    const juce::ScopedLock lock(queueLock);
    readFiles.clear();
}

bool FolderScanJob::isBusy() const
{
    const juce::ScopedLock lock(queueLock);
    return workerActive || !readFiles.empty();
}

bool FolderScanJob::waitForWorker(int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    for (;;)
    {
        {
            const juce::ScopedLock lock(queueLock);
            if (!workerActive)
                return true;
        }
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;
        juce::Thread::sleep(2);
    }
}

void FolderScanJob::appendReadEntries()
{
    std::vector<ReadFile> batch;
    {
        const juce::ScopedLock lock(queueLock);
        batch.swap(readFiles);
    }
    if (discarded)
        return;

    for (const auto& read : batch)
    {
        auto entry = std::make_unique<PlaylistEntry>(read.info, &engine.getSettingsStore());
        entry->setStopMark(read.stopMark);
        engine.getPlaylist().append(std::move(entry));
        ++numEntriesAdded;
    }
}

void FolderScanJob::handleAsyncUpdate()
{
    appendReadEntries();
}

void FolderScanJob::deliver(PlaylistEntry::FileInfo info, bool stopMark)
{
    {
        const juce::ScopedLock lock(queueLock);
        readFiles.push_back({std::move(info), stopMark});
    }
    ++numFilesFound;
    triggerAsyncUpdate();
}

void FolderScanJob::run()
{
    const ThreadRoles::Scope role(ThreadRole::job);
    // The same name test as Playlist::addFile, so both roads admit the same files.
    const juce::WildcardFileFilter filter(supportedWildcard, {}, "Audio");
    auto& formatManager = engine.getFormatManager();
    const StopCheck shouldStop = [this] { return threadShouldExit(); };
    const auto onFile = [&](const juce::File& file, bool stopMark)
    {
        if (!filter.isFileSuitable(file))
            return;
        // A cancel stops the count of a long compressed file too; such a file was not read, and
        // is not delivered.
        if (auto info =
                PlaylistEntry::readFileInfoUnlessStopped(file.getFullPathName(), formatManager, shouldStop))
            deliver(std::move(*info), stopMark);
    };

    DirectoryScanner scanner;
    for (;;)
    {
        Item item;
        {
            const juce::ScopedLock lock(queueLock);
            if (pendingItems.empty() || threadShouldExit())
            {
                // From here on a new item needs a new job: this thread is on its way out.
                acceptingWork = false;
                workerActive = false;
                break;
            }
            item = pendingItems.front();
            pendingItems.pop_front();
        }

        if (item.file.isDirectory())
            scanner.scan(
                item.file, [&](const juce::File& file) { onFile(file, false); }, shouldStop);
        else
            onFile(item.file, item.stopMark);
    }
}
