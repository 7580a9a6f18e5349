#pragma once

#include "common/ReaderEpoch.h"
#include "streaming/BlockPool.h"
#include "streaming/TrackStream.h"

#include <deque>

// Streams and runs taken out of use, kept until nobody can still be reading them: the audio thread
// (its grace period) and, for a stream, a message-thread position request (the position writers'
// epoch).
//
// Threads: the decoding owner only (with the StreamStore mutex held).
class StreamRetirement
{
public:
    StreamRetirement(ReaderEpoch& audioEpoch, ReaderEpoch& positionWriterEpoch, BlockPool& pool) noexcept;
    // Frees everything still held: the audio thread must be idle.
    ~StreamRetirement();

    StreamRetirement(const StreamRetirement&) = delete;
    StreamRetirement& operator=(const StreamRetirement&) = delete;

    // A stream already unregistered.
    void retire(TrackStream* stream);
    // Takes a run off its stream unless the player has adopted it, and hands its blocks to the pool.
    void retire(TrackStream& stream, ResampledRun* run);
    // A stream about to be deleted at once is no longer held here.
    void forget(TrackStream* stream) noexcept;
    // Frees what nobody can reach any more.
    void reclaim();
    bool isHoldingAny() const noexcept { return !streams.empty() || !runs.empty(); }

private:
    struct RetiredStream
    {
        TrackStream* stream;
        std::uint64_t audioStamp;
        std::uint64_t positionWriterStamp;
    };

    struct RetiredRun
    {
        ResampledRun* run;
        std::uint64_t audioStamp;
    };

    ReaderEpoch& audioEpoch;
    ReaderEpoch& positionWriterEpoch;
    BlockPool& pool;
    std::deque<RetiredStream> streams;
    std::deque<RetiredRun> runs;
};
