/*
 * Does the loader's work on the calling thread. Every method holds store.mutex for its whole body,
 * so it takes turns with the loader rather than racing it. openNow reuses a registered stream for
 * the same entry, rate and quality, or opens and registers a new one, closing an unnamed stream if
 * no slot is free. decodeNow and produceNow make exactly the block asked for and count each block
 * made in store.blocksDecoded; startRunNow finds or makes the run the stream then adopts.
 */
#include "streaming/ExactDecoder.h"

ExactDecoder::ExactDecoder(juce::AudioFormatManager& formatManager, StreamStore& streamStore) noexcept
    : formats(formatManager)
    , store(streamStore)
{
}

TrackStream* ExactDecoder::openNow(juce::uint64 entryId, const juce::String& path, float outputSampleRate,
                                   int blockSize, ResamplingQuality quality, StreamRole role)
{
    const std::lock_guard<std::mutex> lock(store.mutex);
    auto* stream = store.registry.find(entryId, outputSampleRate, quality);
    if (stream == nullptr)
    {
        // The file is opened before a slot is sought, so an unreadable file never costs another
        // stream its slot.
        auto opened = TrackStream::open(formats, path, entryId, outputSampleRate, blockSize, quality);
        if (opened == nullptr)
            return nullptr;
        const auto slot = makeRoomLocked();
        // With no slot, the newly opened stream is dropped when opened goes out of scope, and null
        // is returned.
        if (slot < 0)
            return nullptr;
        stream = opened.release();
        store.registry.insert(stream, slot);
    }
    // Under the mutex, so that the loader cannot close it between the lookup and this store.
    store.registry.setRole(role, stream);
    return stream;
}

int ExactDecoder::makeRoomLocked()
{
    if (const auto slot = store.registry.freeSlot(); slot >= 0)
        return slot;
    // Every slot is taken by streams the loader has not yet closed: close one of them now.
    for (int i = 0; i < StreamRegistry::maxStreams; ++i)
        if (auto* candidate = store.registry.get(i);
            candidate != nullptr && !store.registry.isNamed(candidate))
        {
            store.deleteAtOnce(candidate);
            return i;
        }
    return -1;
}

void ExactDecoder::closeNow(TrackStream* stream)
{
    if (stream == nullptr)
        return;
    const std::lock_guard<std::mutex> lock(store.mutex);
    store.deleteAtOnce(stream);
}

void ExactDecoder::decodeNow(TrackStream& stream, int blockIndex)
{
    const std::lock_guard<std::mutex> lock(store.mutex);
    if (!stream.isResident(blockIndex))
    {
        stream.decodeInto(blockIndex, store.pool.take());
        ++store.blocksDecoded;
    }
}

ResampledRun* ExactDecoder::startRunNow(TrackStream& stream, juce::int64 anchor)
{
    const std::lock_guard<std::mutex> lock(store.mutex);
    auto* current = stream.getCurrentRun();
    auto* run = stream.findSpareRunAt(anchor);
    // The order of reuse is a spare run at the anchor, then the current run if it starts there,
    // then a new run.
    if (run == nullptr && current != nullptr && current->getAnchor() == anchor)
        run = current;
    if (run == nullptr)
        run = stream.addRun(anchor);
    // Every slot taken: a run the player does not play makes room (the loader makes it again).
    for (int slot = 0; slot < TrackStream::maxRuns && run == nullptr; ++slot)
        if (auto* old = stream.getRun(slot); old != nullptr && old != current)
        {
            store.retirement.retire(stream, old);
            run = stream.addRun(anchor);
        }
    // When adoptRun refuses, null is returned even though the run exists.
    return run != nullptr && stream.adoptRun(run) ? run : nullptr;
}

void ExactDecoder::produceNow(TrackStream& stream, ResampledRun& run, int blockIndex)
{
    const std::lock_guard<std::mutex> lock(store.mutex);
    // A run is made in order, so reaching blockIndex may take several produceToward calls of one
    // block each. The loop stops once the block is resident, when the block lies past the run's
    // end, or when a call makes no progress, which keeps it from spinning.
    while (!run.isResident(blockIndex) && blockIndex < run.getNumBlocks())
    {
        const auto before = run.getProducedBlocks();
        const bool startsOver = blockIndex < before;
        store.pool.giveBack(stream.produceToward(run, blockIndex, store.pool.take()));
        if (!startsOver && run.getProducedBlocks() == before)
            return;
        ++store.blocksDecoded;
    }
}
