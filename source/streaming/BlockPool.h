#pragma once

#include "common/ReaderEpoch.h"
#include "streaming/TrackStream.h"

#include <deque>
#include <vector>

// The memory of decoded blocks. An evicted block may still be read by the audio thread in the block
// it is playing, so it comes back into use (or is freed) only after the audio thread's grace
// period. A few free blocks are kept, so that a steady stream neither allocates nor frees.
//
// Threads: the decoding owner only (with the StreamStore mutex held). Never touched by the audio
// thread, whose epoch it only reads.
class BlockPool
{
public:
    static constexpr size_t maxFreeBlocks = 32;

    explicit BlockPool(ReaderEpoch& audioEpoch);
    // Every block must have been handed back (retired) or be owned by a deleted stream.
    ~BlockPool();

    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    // A block to decode into; ownership passes to the caller (the stream it is decoded into).
    TrackStream::Block* take();
    // A block taken but never published: free again at once.
    void giveBack(TrackStream::Block* block);
    // An evicted block, reusable once the audio thread has left the block in which it could read it.
    void retire(TrackStream::Block* block);
    // Makes the retired blocks that the audio thread can no longer reach free again.
    void reclaim();
    // The blocks held for reuse: free ones and those still waiting out the grace period. At most
    // maxFreeBlocks of them outlive a reclaim that finds the audio thread gone past them.
    // Whether blocks still wait out the grace period (a later reclaim frees them).
    bool isHoldingRetired() const noexcept { return !retired.empty(); }
    size_t getSpareBlocks() const noexcept { return freeBlocks.size() + retired.size(); }

private:
    struct Retired
    {
        TrackStream::Block* block;
        std::uint64_t audioStamp;
    };

    ReaderEpoch& audioEpoch;
    std::deque<Retired> retired;
    std::vector<TrackStream::Block*> freeBlocks;
};
