#include "engine/StateRestoreJob.h"

#include "common/ThreadRole.h"

namespace
{
// As FolderScanJob: long enough for the file being read to finish, bounded for a hung mount.
constexpr int workerStopTimeoutMs = 20000;
} // namespace

StateRestoreJob::StateRestoreJob(juce::AudioFormatManager& formatsToUse, Apply applyToUse)
    : juce::Thread("Reelbox restore")
    , formats(formatsToUse)
    , apply(std::move(applyToUse))
{
}

StateRestoreJob::~StateRestoreJob()
{
    signalThreadShouldExit();
    notify();
    stopThread(workerStopTimeoutMs);
    cancelPendingUpdate();
}

void StateRestoreJob::request(PlaylistState state)
{
    {
        const juce::ScopedLock scoped(lock);
        numToRead = (int)state.entries.size();
        numRead = 0;
        requested = std::move(state);
        ++requestedGeneration;
    }
    if (!isThreadRunning())
        startThread(juce::Thread::Priority::low);
    notify();
}

std::optional<PlaylistState> StateRestoreJob::getPending() const
{
    const juce::ScopedLock scoped(lock);
    return requested;
}

void StateRestoreJob::run()
{
    const ThreadRoles::Scope role(ThreadRole::job);
    juce::uint64 doneGeneration = 0;
    while (!threadShouldExit())
    {
        juce::uint64 generation = 0;
        juce::StringArray paths;
        {
            const juce::ScopedLock scoped(lock);
            if (requested.has_value() && requestedGeneration != doneGeneration)
            {
                generation = requestedGeneration;
                for (const auto& entry : requested->entries)
                    paths.add(entry.path);
            }
        }
        if (generation == 0)
        {
            wait(-1);
            continue;
        }

        std::vector<PlaylistEntry::FileInfo> infos;
        infos.reserve((size_t)paths.size());
        bool superseded = false;
        for (const auto& path : paths)
        {
            if (threadShouldExit())
                return;
            {
                const juce::ScopedLock scoped(lock);
                superseded = requestedGeneration != generation;
            }
            if (superseded)
                break;
            // Stopping cuts the count of a long compressed file short; nothing read is applied.
            auto info = PlaylistEntry::readFileInfoUnlessStopped(path, formats,
                                                                 [this] { return threadShouldExit(); });
            if (!info)
                return;
            infos.push_back(std::move(*info));
            ++numRead;
        }
        if (superseded)
            continue;

        doneGeneration = generation;
        {
            const juce::ScopedLock scoped(lock);
            readGeneration = generation;
            readInfos = std::move(infos);
        }
        triggerAsyncUpdate();
    }
}

void StateRestoreJob::handleAsyncUpdate()
{
    PlaylistState state;
    std::vector<PlaylistEntry::FileInfo> infos;
    juce::uint64 generation = 0;
    {
        const juce::ScopedLock scoped(lock);
        // What was read for an older request is dropped: the newer one is being read.
        if (!requested.has_value() || readGeneration != requestedGeneration)
            return;
        state = *requested;
        infos = std::move(readInfos);
        readInfos.clear();
        generation = readGeneration;
    }

    apply(state, std::move(infos));

    const juce::ScopedLock scoped(lock);
    if (requestedGeneration == generation)
        requested.reset();
}

bool StateRestoreJob::waitUntilApplied(int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    while (getPending().has_value())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;
        // Applies what the worker has read at once, instead of waiting for the message loop.
        handleUpdateNowIfNeeded();
        juce::Thread::sleep(2);
    }
    return true;
}
