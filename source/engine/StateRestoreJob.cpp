/*
 * Restores a saved playlist in the background. request hands a PlaylistState to a low-priority
 * worker thread, which reads each entry's file info. handOver first applies the whole state with
 * whatever rows have been read, then fills later rows in batches. Each request bumps a generation,
 * so reads and hand-overs of a superseded request are dropped. An async update starts a 50 ms
 * timer that keeps handing over until the read is finished, and waitUntilApplied drives the same
 * hand-over itself. The state both threads share is guarded by lock.
 */
#include "engine/StateRestoreJob.h"

#include "common/ThreadRole.h"

#include <utility>

namespace
{
// As FolderScanJob: long enough for the file being read to finish, bounded for a hung mount.
constexpr int workerStopTimeoutMs = 20000;
} // namespace

StateRestoreJob::StateRestoreJob(juce::AudioFormatManager& formatsToUse, Apply applyToUse, Fill fillToUse)
    : juce::Thread("Reelbox restore")
    , formats(formatsToUse)
    , apply(std::move(applyToUse))
    , fill(std::move(fillToUse))
{
}

StateRestoreJob::~StateRestoreJob()
{
    // The exit is signalled and the worker is woken from wait(-1) before stopThread. Pending async
    // updates and the timer are cancelled afterwards, so no callback runs on a destroyed job.
    signalThreadShouldExit();
    notify();
    stopThread(workerStopTimeoutMs);
    cancelPendingUpdate();
    stopTimer();
}

void StateRestoreJob::request(PlaylistState state)
{
    {
        const juce::ScopedLock scoped(lock);
        numToRead = (int)state.entries.size();
        numRead = 0;
        requested = std::move(state);
        // A new generation makes the worker drop the read in progress, and the next handOver
        // applies this state afresh.
        ++requestedGeneration;
        complete = false;
        requestedAtMs = juce::Time::getMillisecondCounterHiRes();
    }
    if (!isThreadRunning())
        startThread(juce::Thread::Priority::low);
    notify();
    // The message thread starts its clock (see handleAsyncUpdate).
    triggerAsyncUpdate();
}

std::optional<PlaylistState> StateRestoreJob::getPending() const
{
    const juce::ScopedLock scoped(lock);
    // Returns a copy of the state until the first hand-over for it resets requested.
    return requested;
}

bool StateRestoreJob::shouldHandOver(bool shown, bool finished, double sinceRequestMs, double sinceHandOverMs)
{
    if (finished)
        return true;
    // Before the list is shown, it appears showAfterMs after the request. Once shown, rows are
    // filled each fillEveryMs after the last hand-over. A finished read hands over at once.
    return shown ? sinceHandOverMs >= fillEveryMs : sinceRequestMs >= showAfterMs;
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
        // A false result ends the thread; a later request starts it again.
        if (!readAll(generation, paths))
            return;
        doneGeneration = generation;
    }
}

bool StateRestoreJob::readAll(juce::uint64 generation, const juce::StringArray& paths)
{
    {
        const juce::ScopedLock scoped(lock);
        if (requestedGeneration != generation)
            return true;
        readGeneration = generation;
        readInfos.clear();
        // An empty list counts as finished at once, so its hand-over is not held back by the
        // timing rule.
        readFinished = paths.isEmpty();
    }
    for (int i = 0; i < paths.size(); ++i)
    {
        if (threadShouldExit())
            return false;
        // Stopping cuts the count of a long compressed file short; nothing read is applied.
        auto info = PlaylistEntry::readFileInfoUnlessStopped(paths[i], formats,
                                                             [this] { return threadShouldExit(); });
        if (!info)
            return false;
        ++numRead;
        const juce::ScopedLock scoped(lock);
        if (requestedGeneration != generation)
            return true; // superseded: the newer request is read next
        readInfos.push_back(std::move(*info));
        readFinished = i + 1 == paths.size();
    }
    // Only a read that ran to its end for the current request signals here; partial rows reach the
    // message thread through the timer.
    triggerAsyncUpdate();
    return true;
}

void StateRestoreJob::handleAsyncUpdate()
{
    handOver();
    const juce::ScopedLock scoped(lock);
    // Until the list is shown and filled in, the clock takes what the worker read meanwhile.
    if (!complete && !isTimerRunning())
        startTimer(50);
}

void StateRestoreJob::timerCallback()
{
    handOver();
    const juce::ScopedLock scoped(lock);
    if (complete)
        stopTimer();
}

void StateRestoreJob::handOver()
{
    PlaylistState state;
    std::vector<PlaylistEntry::FileInfo> infos;
    juce::uint64 generation = 0;
    bool first = false, finished = false;
    size_t firstRow = 0;
    {
        const juce::ScopedLock scoped(lock);
        if (complete)
            return;
        generation = requestedGeneration;
        first = shownGeneration != generation;
        const bool readThis = readGeneration == generation;
        finished = readThis && readFinished;
        const auto now = juce::Time::getMillisecondCounterHiRes();
        if ((first && !requested.has_value()) ||
            !shouldHandOver(!first, finished, now - requestedAtMs, now - handedOverAtMs))
            return;
        if (first)
        {
            state = *requested;
            filledRows = 0;
        }
        // Rows read for an older request belong to a list no one shows.
        if (readThis)
            infos = std::exchange(readInfos, {});
        firstRow = filledRows;
        // firstRow is where this batch starts. After a first hand-over of 3 rows, the next 2 go to
        // fill(3, …) and filledRows becomes 5.
        filledRows += infos.size();
        handedOverAtMs = now;
    }

    // apply and fill run outside the lock, so the worker keeps reading while they update the list.
    if (first)
        apply(state, std::move(infos));
    else if (!infos.empty())
        fill(firstRow, std::move(infos));

    const juce::ScopedLock scoped(lock);
    // A request that arrived during apply or fill keeps its own first hand-over, because this one
    // is not marked shown.
    if (requestedGeneration != generation)
        return;
    // From now on the list itself is what the host saves.
    shownGeneration = generation;
    requested.reset();
    complete = finished;
}

bool StateRestoreJob::waitUntilApplied(int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    const auto isComplete = [this]
    {
        const juce::ScopedLock scoped(lock);
        return complete;
    };
    // Polls handOver every 2 ms until the deadline. Because shouldHandOver still applies, this
    // returns true only after the finished read has been handed over.
    while (!isComplete())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;
        // Takes what the worker has read itself, instead of waiting for the message loop.
        handOver();
        juce::Thread::sleep(2);
    }
    return true;
}
