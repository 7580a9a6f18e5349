/*
 * Carries out the loader's passes: each one asks the planner for the wanted tracks inside the
 * loader epoch and opens any missing streams without holding the store's mutex. It then retires
 * unwanted streams and runs, frees retired memory whose grace period has passed, decodes up to
 * blocksPerPass of the most urgent blocks, and re-plans to evict blocks no longer needed. Only a
 * pass that did nothing publishes the planned view, which publishHostFormat compares with the
 * audio thread's own view to decide whether to wake the loader. Between idle passes run() sleeps
 * on the wake signal for msUntilDue().
 */
#include "streaming/TrackStreamer.h"

#include "common/ThreadRole.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>

namespace
{
// Blocks decoded per pass before the loader looks at the wanted tracks again.
constexpr int blocksPerPass = 8;
// While the loader holds something retired, it looks again this soon to free it.
constexpr int reclaimAfterMs = 20;
} // namespace

TrackStreamer::TrackStreamer(juce::AudioFormatManager& formatManager, ReaderEpoch& audioThreadEpoch,
                             Planner& streamPlanner)
    : formats(formatManager)
    , planner(streamPlanner)
    , store(audioThreadEpoch)
{
    wanted.reserve(4);
}

TrackStreamer::~TrackStreamer()
{
    stopLoading();
}

void TrackStreamer::startLoading()
{
    // A second call while the loader runs does nothing.
    if (thread.joinable())
        return;
    // Cleared so that a stop followed by a start runs the loop again.
    exitRequested = false;
    thread = std::thread([this] { run(); });
    pthread_setname_np(thread.native_handle(), "Reelbox loader");
}

void TrackStreamer::stopLoading()
{
    if (!thread.joinable())
        return;
    // The flag is set before the wake so that a sleeping loader sees it on waking; the decode loop
    // and the open's stop check also read it.
    exitRequested = true;
    wake();
    thread.join();
}

//==================================================================================================
void TrackStreamer::publishHostFormat(float sampleRate, int blockSize, ResamplingQuality quality) noexcept
{
    // A non-positive rate keeps the last one, and the block size only grows: 512 then 256 leaves
    // 512 published.
    hostQuality.store(quality, std::memory_order_relaxed);
    if (sampleRate > 0.0f)
        hostSampleRate.store(sampleRate, std::memory_order_relaxed);
    if (blockSize > hostBlockSize.load(std::memory_order_relaxed))
        hostBlockSize.store(blockSize, std::memory_order_relaxed);

    LoaderWakeRule::View now;
    now.hostRate = hostSampleRate.load(std::memory_order_relaxed);
    now.blockSize = hostBlockSize.load(std::memory_order_relaxed);
    now.quality = quality;
    // Roles that name no stream keep their default entry in the view.
    for (size_t i = 0; i < streamRoles.size(); ++i)
        // A named stream stays alive while it is named: the loader never closes it, and only this
        // thread deletes streams at once.
        if (const auto* stream = store.registry.named(streamRoles[i].role))
            now.roles[i] = {stream, stream->getPositionToLoad(), stream->getFileSampleRate()};

    // For example a read-ahead of 4 seconds gives 1 second of movement before a wake.
    const auto wakeAfter = policy.getBudget().readAheadSeconds * wakeAfterReadAheadPart;
    if (LoaderWakeRule::needsLoader(plannedView(), now, wakeAfter))
        wake();
}

void TrackStreamer::noteMissingFrames(int frames) noexcept
{
    // Relaxed, as it is only a statistic; a block with nothing missing adds zero and does not wake
    // the loader.
    missingFrames.fetch_add(frames, std::memory_order_relaxed);
    if (frames > 0)
        wake();
}

LoaderWakeRule::View TrackStreamer::plannedView() const noexcept
{
    LoaderWakeRule::View view;
    view.hostRate = plannedRate.load();
    view.blockSize = plannedBlockSize.load();
    view.quality = plannedQuality.load();
    for (size_t i = 0; i < view.roles.size(); ++i)
        view.roles[i] = {plannedStreams[i].load(), plannedPositions[i].load(), 0.0f};
    return view;
}

void TrackStreamer::publishPlannedView(float hostRate, int blockSize, ResamplingQuality quality) noexcept
{
    plannedRate.store(hostRate);
    plannedBlockSize.store(blockSize);
    plannedQuality.store(quality);
    // Taken to read the registry's roles consistently with the loader's other registry changes.
    const std::lock_guard<std::mutex> lock(store.mutex);
    for (size_t i = 0; i < streamRoles.size(); ++i)
    {
        const auto* stream = store.registry.inRole(streamRoles[i].role);
        plannedStreams[i].store(stream);
        plannedPositions[i].store(stream != nullptr ? stream->getPositionToLoad() : 0);
    }
}

//==================================================================================================
bool TrackStreamer::waitUntilSettled(int timeoutMs)
{
    // The start count is taken before the wake: with 10 passes begun, the loop waits until
    // lastIdlePass reaches at least 11, a pass that began after this call.
    const auto from = passesStarted.load();
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    wake();
    while (lastIdlePass.load() <= from)
    {
        // False when no loader thread is running or the deadline has passed.
        if (!thread.joinable() || juce::Time::getMillisecondCounter() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

TrackStreamer::Statistics TrackStreamer::getStatistics()
{
    const std::lock_guard<std::mutex> lock(store.mutex);
    Statistics statistics;
    for (int slot = 0; slot < maxStreams; ++slot)
        if (const auto* stream = store.registry.get(slot))
        {
            ++statistics.openStreams;
            statistics.residentBlocks += (int)stream->getResidentBlocks().size();
            for (int i = 0; i < TrackStream::maxRuns; ++i)
                if (const auto* run = stream->getRun(i))
                    statistics.residentBlocks += (int)run->getResidentBlocks().size();
        }
    statistics.spareBlocks = (int)store.pool.getSpareBlocks();
    statistics.blocksDecoded = store.blocksDecoded;
    statistics.missingFrames = missingFrames.load();
    statistics.passes = (juce::int64)passesStarted.load();
    return statistics;
}

//==================================================================================================
void TrackStreamer::run()
{
    const ThreadRoles::Scope role(ThreadRole::loader);
    // A pass that did work is followed at once by another; an idle one sleeps until woken or until
    // msUntilDue elapses (negative: until woken).
    while (!exitRequested.load())
        if (!runPass())
            wakeSignal.wait(msUntilDue());
}

int TrackStreamer::msUntilDue()
{
    // While anything retired is held the sleep is capped: a retry due in 150 ms becomes 20 ms, and
    // no retry at all becomes 20 ms.
    auto due = failedOpens.msUntilRetry(juce::Time::getMillisecondCounter());
    const std::lock_guard<std::mutex> lock(store.mutex);
    if (store.retirement.isHoldingAny() || store.pool.isHoldingRetired())
        due = due < 0 ? reclaimAfterMs : juce::jmin(due, reclaimAfterMs);
    return due;
}

bool TrackStreamer::runPass()
{
    REELBOX_ASSERT_THREAD(ThreadRole::loader);
    // Pre-increment: the number of this pass, recorded in lastIdlePass if it turns out idle.
    const auto passNumber = ++passesStarted;

    wanted.clear();
    {
        // The planner is called inside the loader epoch and without the store's mutex.
        const ReaderEpoch::Scope inside(loaderEpoch);
        planner.gatherWantedTracks(wanted);
    }

    const auto hostRate = hostSampleRate.load();
    // At least 1, even before the audio thread has published a block size.
    const auto blockSize = juce::jmax(hostBlockSize.load(), 1);
    const auto quality = hostQuality.load();
    bool worked = openMissingStreams(hostRate, blockSize, quality);

    {
        const std::lock_guard<std::mutex> lock(store.mutex);
        // Retiring comes before arranging runs, so runs are only arranged on streams that stay;
        // reclaiming then frees only what earlier passes retired whose grace period is over.
        retireUnwantedLocked(hostRate, quality);
        arrangeRunsLocked();
        reclaimLocked();
    }

    for (int i = 0; i < blocksPerPass && !exitRequested.load(); ++i)
    {
        const std::lock_guard<std::mutex> lock(store.mutex);
        // Re-planned before every block because each decode changes what is resident and which
        // block is most urgent.
        policy.plan(store.registry, wanted, hostRate, quality, plan);
        if (!plan.decodeMostUrgent(store.pool))
            break;
        ++store.blocksDecoded;
        worked = true;
    }

    {
        const std::lock_guard<std::mutex> lock(store.mutex);
        // Planned once more after decoding so that eviction judges the final resident set.
        policy.plan(store.registry, wanted, hostRate, quality, plan);
        evictUnneededLocked();
    }

    // The planned view and the idle mark are published only when nothing was done, so the audio
    // thread's wake rule compares against what a settled loader planned for.
    if (!worked)
    {
        publishPlannedView(hostRate, blockSize, quality);
        lastIdlePass.store(passNumber);
    }
    return worked;
}

bool TrackStreamer::openMissingStreams(float hostRate, int blockSize, ResamplingQuality quality)
{
    // Nothing can be opened before the audio thread has published a host rate.
    if (hostRate <= 0.0f)
        return false;

    const auto now = juce::Time::getMillisecondCounter();
    // Failures of entries that are no longer wanted are dropped.
    failedOpens.forgetStale(now,
                            [this](juce::uint64 entryId)
                            {
                                return std::any_of(wanted.begin(), wanted.end(),
                                                   [entryId](const WantedTrack& track)
                                                   { return track.entryId == entryId; });
                            });

    bool worked = false;
    for (const auto& track : wanted)
    {
        if (failedOpens.hasRecentlyFailed(track.entryId, now))
            continue;
        {
            // An exact caller may delete a stream at once, so only look under the mutex.
            const std::lock_guard<std::mutex> lock(store.mutex);
            // Checked under the mutex, then the file is opened without it, since opening reads the
            // file.
            if (store.registry.find(track.entryId, hostRate, quality) != nullptr)
                continue;
        }

        worked = true;
        // The stop check lets stopLoading cut short the count of a long compressed file's frames.
        auto opened = TrackStream::open(formats, track.path, track.entryId, hostRate, blockSize, quality,
                                        [this] { return exitRequested.load(); });
        if (opened == nullptr)
        {
            // A count that stopLoading cut short says nothing about the file: it is not held
            // against it when loading starts again.
            if (!exitRequested.load())
                failedOpens.add(track.entryId, now);
            continue;
        }

        // Opened meanwhile by an exact caller: ours is dropped.
        const std::lock_guard<std::mutex> lock(store.mutex);
        // Checked again after the open: if the entry is registered by now, the new stream is
        // destroyed when opened goes out of scope.
        if (store.registry.find(track.entryId, hostRate, quality) != nullptr)
            continue;
        // With no free slot the stream is likewise destroyed at the end of this iteration, and a
        // later pass tries again.
        if (const auto slot = store.registry.freeSlot(); slot >= 0)
            store.registry.insert(opened.release(), slot);
    }
    // Makes this pass's failures visible to hasFailedToOpen on other threads.
    failedOpens.publish();
    return worked;
}

//==================================================================================================
void TrackStreamer::retireUnwantedLocked(float hostRate, ResamplingQuality quality)
{
    for (int slot = 0; slot < maxStreams; ++slot)
    {
        const auto* stream = store.registry.get(slot);
        // A stream named by a role is kept even when unwanted or at the wrong rate or quality.
        if (stream == nullptr || store.registry.isNamed(stream))
            continue;
        const bool isWanted = stream->matches(hostRate, quality) && wantedTrackFor(*stream) != nullptr;
        if (isWanted)
            continue;
        // Checked again in the same call that unregisters, as the audio thread may name the stream
        // without the mutex after the check above.
        if (auto* retired = store.registry.unregisterUnlessNamed(slot))
            store.retirement.retire(retired);
    }
}

const TrackStreamer::WantedTrack* TrackStreamer::wantedTrackFor(const TrackStream& stream) const noexcept
{
    // Matched by entry id alone; the first wanted track with that id is returned, null if none.
    for (const auto& track : wanted)
        if (track.entryId == stream.getEntryId())
            return &track;
    return nullptr;
}

void TrackStreamer::arrangeRunsLocked()
{
    for (int slot = 0; slot < maxStreams; ++slot)
    {
        auto* stream = store.registry.get(slot);
        if (stream == nullptr || !stream->usesRuns())
            continue;
        const bool isPlayed = store.registry.isNamed(stream);
        // Both wanted and played streams get their runs arranged; a stream that is only named
        // passes a null wanted track.
        const auto changes = LoaderPolicy::arrangeRuns(*stream, wantedTrackFor(*stream), isPlayed);
        for (int i = 0; i < changes.numRetire; ++i)
            store.retirement.retire(*stream, changes.retire[(size_t)i]);
        // Retired runs go to retirement, not deletion, because the audio thread may still be
        // copying from them.
        for (int i = 0; i < changes.numAdd; ++i)
            stream->addRun(changes.add[(size_t)i]);
    }
}

void TrackStreamer::evictUnneededLocked()
{
    for (int slot = 0; slot < maxStreams; ++slot)
    {
        auto* stream = store.registry.get(slot);
        if (stream == nullptr)
            continue;

        // Copied, as eviction reorders the list.
        const auto resident = stream->getResidentBlocks();
        for (const auto block : resident)
            if (!plan.isNeeded(*stream, block))
                if (auto* evicted = stream->evict(block))
                    store.pool.retire(evicted);

        for (int i = 0; i < TrackStream::maxRuns; ++i)
        {
            auto* run = stream->getRun(i);
            if (run == nullptr)
                continue;
            const auto runResident = run->getResidentBlocks();
            for (const auto block : runResident)
                if (!plan.isNeeded(*run, block))
                    if (auto* evicted = run->evict(block))
                        store.pool.retire(evicted);
            // Asked after the run's eviction, so the policy sees only the blocks the plan still
            // needs.
            if (LoaderPolicy::shouldRewind(*stream, *run, plan))
                run->rewind();
        }
    }
}

void TrackStreamer::reclaimLocked()
{
    // The pool's memory is reclaimed before the retired streams and runs.
    store.pool.reclaim();
    store.retirement.reclaim();
}
