/*
 * Holds retired streams and runs in queues, each stamped with reader epochs when it is retired,
 * and deletes each one once those epochs have passed its stamps. A run's resident blocks go back
 * to the pool at once; only the run object waits for the audio thread's grace period.
 */
#include "streaming/StreamRetirement.h"

#include <algorithm>

StreamRetirement::StreamRetirement(ReaderEpoch& audioThreadEpoch, ReaderEpoch& positionWriters,
                                   BlockPool& blockPool) noexcept
    : audioEpoch(audioThreadEpoch)
    , positionWriterEpoch(positionWriters)
    , pool(blockPool)
{
}

StreamRetirement::~StreamRetirement()
{
    for (auto& retired : streams)
        delete retired.stream;
    for (auto& retired : runs)
        delete retired.run;
}

void StreamRetirement::retire(TrackStream* stream)
{
    streams.push_back({stream, audioEpoch.stamp(), positionWriterEpoch.stamp()});
}

void StreamRetirement::retire(TrackStream& stream, ResampledRun* run)
{
    if (!stream.unregisterRun(run))
        return;
    const auto resident = run->getResidentBlocks();
    for (const auto block : resident)
        if (auto* evicted = run->evict(block))
            pool.retire(evicted);
    // reclaim frees runs from the front and stops at the first whose stamp has not passed, so a
    // later run waits behind an earlier one.
    runs.push_back({run, audioEpoch.stamp()});
}

void StreamRetirement::forget(TrackStream* stream) noexcept
{
    const auto retired = std::find_if(streams.begin(), streams.end(),
                                      [stream](const RetiredStream& r) { return r.stream == stream; });
    if (retired != streams.end())
        streams.erase(retired);
}

void StreamRetirement::reclaim()
{
    while (!runs.empty() && audioEpoch.hasPassed(runs.front().audioStamp))
    {
        delete runs.front().run;
        runs.pop_front();
    }

    for (auto it = streams.begin(); it != streams.end();)
    {
        // A stream waits for both epochs, since the audio thread or a message-thread position
        // request may still be using it.
        if (audioEpoch.hasPassed(it->audioStamp) && positionWriterEpoch.hasPassed(it->positionWriterStamp))
        {
            delete it->stream;
            it = streams.erase(it);
        }
        else
        {
            ++it;
        }
    }
}
