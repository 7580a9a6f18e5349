#include "streaming/TrackStreamer.h"

#include "common/FrameIndex.h"
#include "common/ThreadRole.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>

namespace
{
// Blocks decoded per pass before the loader looks at the wanted tracks again.
constexpr int blocksPerPass = 8;
// While audio runs the loader looks for work every 2 ms, and for two seconds after it stopped every
// 10 ms (a host that pauses its calls for a moment, an edit that holds the audio thread). When no
// audio has run for longer (a standalone without a device, a host that stopped calling), nothing it
// could do becomes due without a wake() from the message thread, except what the audio thread asks
// for once it runs again, when a pad of a second and three seconds of read-ahead are decoded: it
// then looks every 100 ms, which keeps an idle window cheap.
constexpr int activePollMs = 2;
constexpr int idlePollMs = 10;
constexpr int quietPollMs = 100;
constexpr juce::uint32 audioIdleAfterMs = 200;
constexpr juce::uint32 audioQuietAfterMs = 2000;

juce::int64 framesFor(const TrackStream& stream, double seconds)
{
    return (juce::int64)(seconds * (double)stream.getFileSampleRate());
}
} // namespace

TrackStreamer::TrackStreamer(juce::AudioFormatManager& formatManager, ReaderEpoch& audioThreadEpoch,
                             Planner& streamPlanner)
    : formats(formatManager)
    , audioEpoch(audioThreadEpoch)
    , planner(streamPlanner)
    , blockPool(audioThreadEpoch)
{
    wanted.reserve(4);
}

TrackStreamer::~TrackStreamer()
{
    stopLoading();
    const std::lock_guard<std::mutex> lock(mutex);
    for (auto& slot : slots)
        delete slot.exchange(nullptr);
    for (auto& retired : retiredStreams)
        delete retired.stream;
    for (auto& retired : retiredRuns)
        delete retired.run;
}

void TrackStreamer::startLoading()
{
    if (thread.joinable())
        return;
    exitRequested = false;
    thread = std::thread([this] { run(); });
    pthread_setname_np(thread.native_handle(), "Reelbox loader");
}

void TrackStreamer::stopLoading()
{
    if (!thread.joinable())
        return;
    exitRequested = true;
    wake();
    thread.join();
}

//==================================================================================================
TrackStream* TrackStreamer::find(juce::uint64 entryId, float outputSampleRate,
                                 ResamplingQuality quality) const noexcept
{
    for (const auto& slot : slots)
    {
        auto* stream = slot.load(std::memory_order_acquire);
        if (stream != nullptr && stream->getEntryId() == entryId &&
            stream->matches(outputSampleRate, quality))
            return stream;
    }
    return nullptr;
}

void TrackStreamer::publishHostFormat(float sampleRate, int blockSize, ResamplingQuality quality) noexcept
{
    hostQuality.store(quality, std::memory_order_relaxed);
    if (sampleRate > 0.0f)
        hostSampleRate.store(sampleRate, std::memory_order_relaxed);
    if (blockSize > hostBlockSize.load(std::memory_order_relaxed))
        hostBlockSize.store(blockSize, std::memory_order_relaxed);
    audioBlocks.fetch_add(1, std::memory_order_relaxed);
}

void TrackStreamer::noteMissingFrames(int frames) noexcept
{
    missingFrames.fetch_add(frames, std::memory_order_relaxed);
}

bool TrackStreamer::hasFailedToOpen(juce::uint64 entryId) const noexcept
{
    return failedOpens.hasFailed(entryId);
}

//==================================================================================================
TrackStream* TrackStreamer::openNow(juce::uint64 entryId, const juce::String& path, float outputSampleRate,
                                    int blockSize, ResamplingQuality quality)
{
    const std::lock_guard<std::mutex> lock(mutex);
    auto* stream = findLocked(entryId, outputSampleRate, quality);
    if (stream == nullptr)
    {
        auto opened = TrackStream::open(formats, path, entryId, outputSampleRate, blockSize, quality);
        if (opened == nullptr)
            return nullptr;

        auto slot = freeSlotLocked();
        if (slot < 0)
        {
            // Every slot is taken by streams the loader has not yet closed: close one of them now.
            const auto* playing = playingStreamLocked();
            const auto* outgoing = outgoingStreamLocked();
            for (int i = 0; i < maxStreams && slot < 0; ++i)
                if (auto* candidate = slots[(size_t)i].load(); candidate != playing && candidate != outgoing)
                {
                    deleteAtOnceLocked(candidate);
                    slot = i;
                }
            if (slot < 0)
                return nullptr;
        }
        stream = opened.release();
        insertLocked(stream, slot);
    }
    // Under the mutex, so that the loader cannot close it between the lookup and this store.
    playingStream.store(stream);
    return stream;
}

void TrackStreamer::closeNow(TrackStream* stream)
{
    if (stream == nullptr)
        return;
    const std::lock_guard<std::mutex> lock(mutex);
    deleteAtOnceLocked(stream);
}

void TrackStreamer::decodeNow(TrackStream& stream, int blockIndex)
{
    const std::lock_guard<std::mutex> lock(mutex);
    if (!stream.isResident(blockIndex))
    {
        stream.decodeInto(blockIndex, blockPool.take());
        ++blocksDecoded;
    }
}

ResampledRun* TrackStreamer::startRunNow(TrackStream& stream, juce::int64 anchor)
{
    const std::lock_guard<std::mutex> lock(mutex);
    auto* current = stream.getCurrentRun();
    auto* run = stream.findSpareRunAt(anchor);
    if (run == nullptr && current != nullptr && current->getAnchor() == anchor)
        run = current;
    if (run == nullptr)
        run = stream.addRun(anchor);
    // Every slot taken: a run the player does not play makes room (the loader makes it again).
    for (int slot = 0; slot < TrackStream::maxRuns && run == nullptr; ++slot)
        if (auto* old = stream.getRun(slot); old != nullptr && old != current)
        {
            retireRunLocked(stream, old);
            run = stream.addRun(anchor);
        }
    return run != nullptr && stream.adoptRun(run) ? run : nullptr;
}

void TrackStreamer::produceNow(TrackStream& stream, ResampledRun& run, int blockIndex)
{
    const std::lock_guard<std::mutex> lock(mutex);
    while (!run.isResident(blockIndex) && blockIndex < run.getNumBlocks())
    {
        const auto before = run.getProducedBlocks();
        const bool startsOver = blockIndex < before;
        blockPool.giveBack(stream.produceToward(run, blockIndex, blockPool.take()));
        if (!startsOver && run.getProducedBlocks() == before)
            return;
        ++blocksDecoded;
    }
}

void TrackStreamer::deleteAtOnceLocked(TrackStream* stream)
{
    for (auto& slot : slots)
    {
        auto* expected = stream;
        slot.compare_exchange_strong(expected, nullptr);
    }
    const auto retired = std::find_if(retiredStreams.begin(), retiredStreams.end(),
                                      [stream](const RetiredStream& r) { return r.stream == stream; });
    if (retired != retiredStreams.end())
        retiredStreams.erase(retired);
    auto* expected = stream;
    playingStream.compare_exchange_strong(expected, nullptr);
    expected = stream;
    outgoingStream.compare_exchange_strong(expected, nullptr);

    // A message-thread position request may be writing into it this very moment; that takes
    // microseconds.
    const auto stamp = positionWriterEpoch.stamp();
    while (!positionWriterEpoch.hasPassed(stamp))
        std::this_thread::yield();
    delete stream;
}

//==================================================================================================
void TrackStreamer::wake()
{
    {
        const std::lock_guard<std::mutex> lock(wakeMutex);
        wakeRequested = true;
    }
    wakeCondition.notify_one();
}

void TrackStreamer::waitForWork(int milliseconds)
{
    std::unique_lock<std::mutex> lock(wakeMutex);
    wakeCondition.wait_for(lock, std::chrono::milliseconds(milliseconds),
                           [this] { return wakeRequested || exitRequested.load(); });
    wakeRequested = false;
}

bool TrackStreamer::waitUntilSettled(int timeoutMs)
{
    const auto from = passesStarted.load();
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    wake();
    while (lastIdlePass.load() <= from)
    {
        if (!thread.joinable() || juce::Time::getMillisecondCounter() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

TrackStreamer::Statistics TrackStreamer::getStatistics()
{
    const std::lock_guard<std::mutex> lock(mutex);
    Statistics statistics;
    for (const auto& slot : slots)
        if (const auto* stream = slot.load())
        {
            ++statistics.openStreams;
            statistics.residentBlocks += (int)stream->getResidentBlocks().size();
            for (int i = 0; i < TrackStream::maxRuns; ++i)
                if (const auto* run = stream->getRun(i))
                    statistics.residentBlocks += (int)run->getResidentBlocks().size();
        }
    statistics.spareBlocks = (int)blockPool.getSpareBlocks();
    statistics.blocksDecoded = blocksDecoded;
    statistics.missingFrames = missingFrames.load();
    return statistics;
}

//==================================================================================================
void TrackStreamer::run()
{
    const ThreadRoles::Scope role(ThreadRole::loader);
    while (!threadShouldExit())
    {
        if (runPass())
            continue;

        const auto blocks = audioBlocks.load(std::memory_order_relaxed);
        const auto now = juce::Time::getMillisecondCounter();
        if (blocks != lastAudioBlocks)
        {
            lastAudioBlocks = blocks;
            lastAudioSeenMs = now;
        }
        const auto sinceAudio = now - lastAudioSeenMs;
        waitForWork(sinceAudio < audioIdleAfterMs    ? activePollMs
                    : sinceAudio < audioQuietAfterMs ? idlePollMs
                                                     : quietPollMs);
    }
}

bool TrackStreamer::runPass()
{
    REELBOX_ASSERT_THREAD(ThreadRole::loader);
    const auto passNumber = ++passesStarted;

    wanted.clear();
    {
        const ReaderEpoch::Scope inside(loaderEpoch);
        planner.gatherWantedTracks(wanted);
    }

    const auto hostRate = hostSampleRate.load();
    const auto blockSize = juce::jmax(hostBlockSize.load(), 1);
    const auto quality = hostQuality.load();
    bool worked = openMissingStreams(hostRate, blockSize, quality);

    {
        const std::lock_guard<std::mutex> lock(mutex);
        retireUnwantedLocked(hostRate, quality);
        arrangeRunsLocked();
        reclaimLocked();
    }

    for (int i = 0; i < blocksPerPass && !threadShouldExit(); ++i)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        collectRangesLocked(hostRate, quality);
        if (!decodeMostUrgentLocked())
            break;
        worked = true;
    }

    {
        const std::lock_guard<std::mutex> lock(mutex);
        collectRangesLocked(hostRate, quality);
        evictUnneededLocked();
    }

    if (!worked)
        lastIdlePass.store(passNumber);
    return worked;
}

bool TrackStreamer::openMissingStreams(float hostRate, int blockSize, ResamplingQuality quality)
{
    if (hostRate <= 0.0f)
        return false;

    const auto now = juce::Time::getMillisecondCounter();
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
            // A non-real-time caller may delete a stream at once, so only look under the mutex.
            const std::lock_guard<std::mutex> lock(mutex);
            if (findLocked(track.entryId, hostRate, quality) != nullptr)
                continue;
        }

        worked = true;
        auto opened = TrackStream::open(formats, track.path, track.entryId, hostRate, blockSize, quality);
        if (opened == nullptr)
        {
            failedOpens.add(track.entryId, now);
            continue;
        }

        // Opened meanwhile by a non-real-time caller: ours is dropped.
        const std::lock_guard<std::mutex> lock(mutex);
        if (findLocked(track.entryId, hostRate, quality) != nullptr)
            continue;
        if (const auto slot = freeSlotLocked(); slot >= 0)
            insertLocked(opened.release(), slot);
    }
    failedOpens.publish();
    return worked;
}

//==================================================================================================
TrackStream* TrackStreamer::findLocked(juce::uint64 entryId, float outputSampleRate,
                                       ResamplingQuality quality) const noexcept
{
    return find(entryId, outputSampleRate, quality);
}

TrackStream* TrackStreamer::playingStreamLocked() const noexcept
{
    // Only a stream that is still registered counts; the pointer may be stale otherwise.
    auto* playing = playingStream.load();
    for (const auto& slot : slots)
        if (playing != nullptr && slot.load() == playing)
            return playing;
    return nullptr;
}

TrackStream* TrackStreamer::outgoingStreamLocked() const noexcept
{
    auto* outgoing = outgoingStream.load();
    for (const auto& slot : slots)
        if (outgoing != nullptr && slot.load() == outgoing)
            return outgoing;
    return nullptr;
}

int TrackStreamer::freeSlotLocked() const noexcept
{
    for (int i = 0; i < maxStreams; ++i)
        if (slots[(size_t)i].load() == nullptr)
            return i;
    return -1;
}

void TrackStreamer::insertLocked(TrackStream* stream, int slot) noexcept
{
    slots[(size_t)slot].store(stream, std::memory_order_release);
}

void TrackStreamer::retireUnwantedLocked(float hostRate, ResamplingQuality quality)
{
    const auto* playing = playingStreamLocked();
    const auto* outgoing = outgoingStreamLocked();
    for (auto& slot : slots)
    {
        auto* stream = slot.load();
        if (stream == nullptr || stream == playing || stream == outgoing)
            continue;
        const bool isWanted =
            stream->matches(hostRate, quality) &&
            std::any_of(wanted.begin(), wanted.end(),
                        [stream](const WantedTrack& track) { return track.entryId == stream->getEntryId(); });
        if (isWanted)
            continue;

        // The audio thread names the stream it adopts before it checks that the stream is still
        // registered; we unregister before we check its name. One of the two sees the other.
        slot.store(nullptr);
        if (playingStream.load() == stream || outgoingStream.load() == stream)
        {
            slot.store(stream);
            continue;
        }
        retiredStreams.push_back({stream, audioEpoch.stamp(), positionWriterEpoch.stamp()});
    }
}

void TrackStreamer::collectRangesLocked(float hostRate, ResamplingQuality quality)
{
    plan.clear();
    auto* playing = playingStreamLocked();
    const auto playPosition = playing != nullptr ? playing->getPositionToLoad() : 0;
    auto* serving =
        playing != nullptr && playing->usesRuns() ? playing->findRunServing(playPosition) : nullptr;

    if (serving != nullptr)
        plan.add({playing, serving->outputFrameFor(playPosition), serving->outputFramesFor(urgentSeconds),
                  true, serving});
    else if (playing != nullptr && !playing->usesRuns())
        plan.add({playing, playPosition, framesFor(*playing, urgentSeconds)});

    for (const auto& track : wanted)
    {
        auto* stream = playing != nullptr && playing->getEntryId() == track.entryId
                           ? playing
                           : findLocked(track.entryId, hostRate, quality);
        if (stream == nullptr)
            continue;
        for (int i = 0; i < track.numPads; ++i)
        {
            const auto pad = FrameIndex::fromSeconds(track.padSeconds[(size_t)i], stream->getFileSampleRate(),
                                                     stream->getTotalLength());
            if (!stream->usesRuns())
            {
                plan.add({stream, pad, framesFor(*stream, padSeconds)});
                continue;
            }
            if (auto* run = stream->findSpareRunAt(pad))
                plan.add({stream, 0, run->outputFramesFor(padSeconds), true, run});
            // The played run keeps its start too: once the player leaves it, it is the spare.
            if (auto* current = stream->getCurrentRun(); current != nullptr && current->getAnchor() == pad)
                plan.add({stream, 0, current->outputFramesFor(padSeconds), false, current});
        }
    }

    // The voice fading out under the playing one reads on to its end.
    if (auto* outgoing = outgoingStreamLocked(); outgoing != nullptr && outgoing != playing)
    {
        if (outgoing->usesRuns())
            collectRunRangesLocked(*outgoing);
        else
            plan.add({outgoing, outgoing->getPositionToLoad(), framesFor(*outgoing, readAheadSeconds)});
    }

    if (playing != nullptr && playing->usesRuns())
    {
        collectRunRangesLocked(*playing);
    }
    else if (playing != nullptr)
    {
        plan.add({playing, playPosition, framesFor(*playing, readAheadSeconds)});
        // Kept, never decoded for: a short step back is still in memory, and so is what the player
        // reads until it applies a move that the editor asked for.
        const auto behind = framesFor(*playing, keepBehindSeconds);
        plan.add({playing, playPosition - behind, behind + TrackStream::blockFrames, false});
        const auto played = playing->getPlayedPosition();
        plan.add({playing, played - behind, behind + framesFor(*playing, urgentSeconds), false});
    }
}

void TrackStreamer::collectRunRangesLocked(TrackStream& playing)
{
    const auto playPosition = playing.getPositionToLoad();
    if (auto* serving = playing.findRunServing(playPosition))
    {
        const auto at = serving->outputFrameFor(playPosition);
        const auto behind = serving->outputFramesFor(keepBehindSeconds);
        plan.add({&playing, at, serving->outputFramesFor(readAheadSeconds), true, serving});
        plan.add({&playing, at - behind, behind + TrackStream::blockFrames, false, serving});
    }
    // What the player reads until it applies a move that the editor asked for.
    if (auto* current = playing.getCurrentRun())
    {
        const auto behind = current->outputFramesFor(keepBehindSeconds);
        plan.add({&playing, playing.getCurrentRunOutput() - behind,
                  behind + current->outputFramesFor(urgentSeconds), false, current});
    }
}

const TrackStreamer::WantedTrack* TrackStreamer::wantedTrackFor(const TrackStream& stream) const noexcept
{
    for (const auto& track : wanted)
        if (track.entryId == stream.getEntryId())
            return &track;
    return nullptr;
}

void TrackStreamer::arrangeRunsLocked()
{
    // The voice fading out under the playing one plays on too.
    auto* playing = playingStreamLocked();
    auto* outgoing = outgoingStreamLocked();
    for (auto& slot : slots)
        if (auto* stream = slot.load(); stream != nullptr && stream->usesRuns())
            arrangeRunsLocked(*stream, wantedTrackFor(*stream), stream == playing || stream == outgoing);
}

void TrackStreamer::arrangeRunsLocked(TrackStream& stream, const WantedTrack* track, bool isPlaying)
{
    std::array<const ResampledRun*, TrackStream::maxRuns + maxPadsPerTrack + 2> kept{};
    size_t numKept = 0;
    std::array<juce::int64, maxPadsPerTrack> missingPads{};
    size_t numMissingPads = 0;
    const auto length = stream.getTotalLength();

    kept[numKept++] = stream.getCurrentRun();
    for (int i = 0; track != nullptr && i < track->numPads; ++i)
    {
        const auto pad =
            FrameIndex::fromSeconds(track->padSeconds[(size_t)i], stream.getFileSampleRate(), length);
        if (pad >= length)
            continue;
        if (const auto* run = stream.findSpareRunAt(pad))
            kept[numKept++] = run;
        else
            missingPads[numMissingPads++] = pad;
    }

    const auto playPosition = stream.getPositionToLoad();
    const bool playsInside = isPlaying && playPosition >= 0 && playPosition < length;
    const auto* serving = playsInside ? stream.findRunServing(playPosition) : nullptr;
    kept[numKept++] = serving;

    for (int i = 0; i < TrackStream::maxRuns; ++i)
        if (auto* run = stream.getRun(i);
            run != nullptr &&
            std::find(kept.begin(), kept.begin() + (long)numKept, run) == kept.begin() + (long)numKept)
            retireRunLocked(stream, run);

    if (playsInside && serving == nullptr)
        stream.addRun(playPosition);
    for (size_t i = 0; i < numMissingPads; ++i)
        if (stream.findSpareRunAt(missingPads[i]) == nullptr)
            stream.addRun(missingPads[i]);
}

void TrackStreamer::retireRunLocked(TrackStream& stream, ResampledRun* run)
{
    if (!stream.unregisterRun(run))
        return;
    const auto resident = run->getResidentBlocks();
    for (const auto block : resident)
        if (auto* evicted = run->evict(block))
            blockPool.retire(evicted);
    retiredRuns.push_back({run, audioEpoch.stamp()});
}

bool TrackStreamer::decodeMostUrgentLocked()
{
    if (!plan.decodeMostUrgent(blockPool))
        return false;
    ++blocksDecoded;
    return true;
}

void TrackStreamer::evictUnneededLocked()
{
    for (auto& slot : slots)
    {
        auto* stream = slot.load();
        if (stream == nullptr)
            continue;

        // Copied, as eviction reorders the list.
        const auto resident = stream->getResidentBlocks();
        for (const auto block : resident)
        {
            if (!plan.isNeeded(*stream, block))
                if (auto* evicted = stream->evict(block))
                    blockPool.retire(evicted);
        }

        for (int i = 0; i < TrackStream::maxRuns; ++i)
        {
            auto* run = stream->getRun(i);
            if (run == nullptr)
                continue;
            const auto runResident = run->getResidentBlocks();
            for (const auto block : runResident)
                if (!plan.isNeeded(*run, block))
                    if (auto* evicted = run->evict(block))
                        blockPool.retire(evicted);
            // A run that has all it is wanted for gives its resampler back; should it be played
            // further, it is made again from its anchor, which its pad leaves time for.
            if (run != stream->getCurrentRun() && run->hasResampler() && !plan.wantsMore(*run))
                run->rewind();
        }
    }
}

void TrackStreamer::reclaimLocked()
{
    blockPool.reclaim();
    while (!retiredRuns.empty() && audioEpoch.hasPassed(retiredRuns.front().audioStamp))
    {
        delete retiredRuns.front().run;
        retiredRuns.pop_front();
    }

    for (auto it = retiredStreams.begin(); it != retiredStreams.end();)
    {
        if (audioEpoch.hasPassed(it->audioStamp) && positionWriterEpoch.hasPassed(it->positionWriterStamp))
        {
            delete it->stream;
            it = retiredStreams.erase(it);
        }
        else
        {
            ++it;
        }
    }
}
