/*
 * Builds the shared store with one audio epoch used by the pool and retirement. Streams are
 * deleted either all together at destruction or one at a time through deleteAtOnce.
 */
#include "streaming/StreamStore.h"

#include <thread>

StreamStore::StreamStore(ReaderEpoch& audioThreadEpoch) noexcept
    : audioEpoch(audioThreadEpoch)
    , pool(audioThreadEpoch)
    , retirement(audioThreadEpoch, positionWriterEpoch, pool)
{
}

StreamStore::~StreamStore()
{
    for (int i = 0; i < StreamRegistry::maxStreams; ++i)
        if (auto* stream = registry.get(i))
        {
            registry.remove(stream);
            delete stream;
        }
}

void StreamStore::deleteAtOnce(TrackStream* stream)
{
    registry.remove(stream);
    retirement.forget(stream);
    const auto stamp = positionWriterEpoch.stamp();
    // Waits only for position requests that began before the stamp. The audio thread's epoch is
    // not waited on here.
    while (!positionWriterEpoch.hasPassed(stamp))
        std::this_thread::yield();
    delete stream;
}
