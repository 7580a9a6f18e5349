#pragma once

#include "common/ReaderEpoch.h"
#include "streaming/BlockPool.h"
#include "streaming/StreamRegistry.h"
#include "streaming/StreamRetirement.h"

#include <mutex>

// What the track loader and an exact caller share: the open streams, the memory of decoded blocks
// and what waits to be freed. Whoever changes the registry's slots, decodes or retires holds
// `mutex`; the audio thread of a real-time run never takes it (it reads the registry's atomics and
// the streams' blocks).
class StreamStore
{
public:
    explicit StreamStore(ReaderEpoch& audioEpoch) noexcept;
    // Deletes every stream: the audio thread must be idle and the loader stopped.
    ~StreamStore();

    StreamStore(const StreamStore&) = delete;
    StreamStore& operator=(const StreamStore&) = delete;

    ReaderEpoch& audioEpoch;
    // A message-thread position request writes into a stream inside this epoch; a stream is deleted
    // only once the writers have passed it.
    ReaderEpoch positionWriterEpoch;

    std::mutex mutex;
    // mutex held (see StreamRegistry for its lock-free readers):
    StreamRegistry registry;
    BlockPool pool;
    StreamRetirement retirement;
    juce::int64 blocksDecoded = 0;

    // mutex held: takes a stream out of the registry and its roles and deletes it now, once a
    // position request that may be writing into it has finished (microseconds).
    void deleteAtOnce(TrackStream* stream);
};
