/*
 * Queues loudness measurements from the message thread and runs them one at a time on a single
 * worker thread that the first request starts. Results collect in `finished` until takeFinished
 * swaps them out. One mutex guards `jobs`, `finished` and `busy`. The condition variable wakes the
 * worker on a new job or on exit, and wakes waitUntilIdle when a job ends.
 */
#include "engine/LoudnessAnalyzer.h"

#include "common/ThreadRole.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>

LoudnessAnalyzer::LoudnessAnalyzer(juce::AudioFormatManager& formatsToUse)
    : formats(formatsToUse)
{
}

LoudnessAnalyzer::~LoudnessAnalyzer()
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        // Set under the mutex so the worker cannot check its wait condition, miss this notify, and
        // then sleep for ever.
        exitRequested = true;
    }
    changed.notify_all();
    if (thread.joinable())
        thread.join();
}

void LoudnessAnalyzer::request(juce::uint64 entryId, const juce::String& path)
{
    REELBOX_ASSERT_THREAD(ThreadRole::message);
    {
        const std::lock_guard<std::mutex> lock(mutex);
        jobs.push_back({entryId, path});
    }
    // The worker returns only on exit, so once started it stays joinable and later requests only
    // notify it.
    if (!thread.joinable())
    {
        thread = std::thread([this] { run(); });
        pthread_setname_np(thread.native_handle(), "Reelbox LUFS");
    }
    changed.notify_all();
}

void LoudnessAnalyzer::prioritize(juce::uint64 entryId)
{
    const std::lock_guard<std::mutex> lock(mutex);
    const auto found =
        std::find_if(jobs.begin(), jobs.end(), [entryId](const Job& job) { return job.entryId == entryId; });
    // Not queued (already taken or finished) or already first: nothing to move.
    if (found == jobs.end() || found == jobs.begin())
        return;
    const auto job = *found;
    jobs.erase(found);
    jobs.push_front(job);
}

std::vector<LoudnessAnalyzer::Finished> LoudnessAnalyzer::takeFinished()
{
    REELBOX_ASSERT_THREAD(ThreadRole::message);
    const std::lock_guard<std::mutex> lock(mutex);
    std::vector<Finished> taken;
    taken.swap(finished);
    return taken;
}

bool LoudnessAnalyzer::waitUntilIdle(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(mutex);
    // `busy` covers the job already popped but still being measured; an empty queue alone would
    // return too early.
    return changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [this] { return jobs.empty() && !busy; });
}

void LoudnessAnalyzer::run()
{
    const ThreadRoles::Scope role(ThreadRole::analyzer);
    for (;;)
    {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [this] { return exitRequested.load() || !jobs.empty(); });
            // Exit is checked before the queue, so jobs still waiting at destruction are dropped
            // unmeasured.
            if (exitRequested.load())
                return;
            job = jobs.front();
            jobs.pop_front();
            busy = true;
        }

        // Size and time first: a file changed while it is measured is measured again next time.
        const juce::File file(job.path);
        Finished done;
        done.entryId = job.entryId;
        done.path = job.path;
        done.fileSize = file.getSize();
        done.modifiedMs = file.getLastModificationTime().toMilliseconds();
        // The exit flag is passed on so the destructor can cut a long measurement short.
        done.result = LoudnessMeter::measureFile(formats, file, &exitRequested);

        {
            const std::lock_guard<std::mutex> lock(mutex);
            finished.push_back(done);
            busy = false;
        }
        changed.notify_all();
    }
}
