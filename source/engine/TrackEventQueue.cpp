/*
 * A ring for one writer and one reader: AbstractFifo hands out slot indices, push copies one event
 * in or counts it as dropped, and takeAll copies every ready event out.
 */
#include "engine/TrackEventQueue.h"

void TrackEventQueue::push(const TrackEvent& event) noexcept
{
    const auto scope = fifo.write(1);
    if (scope.blockSize1 > 0)
        slots[(size_t)scope.startIndex1] = event;
    else if (scope.blockSize2 > 0)
        slots[(size_t)scope.startIndex2] = event;
    else
        dropped.fetch_add(1);
}

void TrackEventQueue::takeAll(std::vector<TrackEvent>& into)
{
    // Each scope commits its read or write when it goes out of scope.
    const auto scope = fifo.read(fifo.getNumReady());
    for (int i = 0; i < scope.blockSize1; ++i)
        into.push_back(slots[(size_t)(scope.startIndex1 + i)]);
    for (int i = 0; i < scope.blockSize2; ++i)
        into.push_back(slots[(size_t)(scope.startIndex2 + i)]);
}
