/*
 * Recycles decoded blocks through two lists: freeBlocks, which take reuses, and retired, a queue
 * of evicted blocks each stamped with the audio thread's epoch when it was retired. reclaim moves
 * retired blocks whose stamp the audio thread has passed into the free list and deletes any beyond
 * maxFreeBlocks.
 */
#include "streaming/BlockPool.h"

BlockPool::BlockPool(ReaderEpoch& audioThreadEpoch)
    : audioEpoch(audioThreadEpoch)
{
    freeBlocks.reserve(maxFreeBlocks);
}

BlockPool::~BlockPool()
{
    for (auto& item : retired)
        delete item.block;
    for (auto* block : freeBlocks)
        delete block;
}

TrackStream::Block* BlockPool::take()
{
    // With an empty free list a new block is allocated, so take never fails for lack of a spare.
    if (freeBlocks.empty())
        return new TrackStream::Block;
    auto* block = freeBlocks.back();
    freeBlocks.pop_back();
    return block;
}

void BlockPool::giveBack(TrackStream::Block* block)
{
    if (block == nullptr)
        return;
    if (freeBlocks.size() < maxFreeBlocks)
        freeBlocks.push_back(block);
    else
        delete block;
}

void BlockPool::retire(TrackStream::Block* block)
{
    retired.push_back({block, audioEpoch.stamp()});
}

void BlockPool::reclaim()
{
    // Stamps only grow, so once one block must wait, so must every later one.
    while (!retired.empty() && audioEpoch.hasPassed(retired.front().audioStamp))
    {
        auto* block = retired.front().block;
        retired.pop_front();
        if (freeBlocks.size() < maxFreeBlocks)
            freeBlocks.push_back(block);
        else
            delete block;
    }
}
