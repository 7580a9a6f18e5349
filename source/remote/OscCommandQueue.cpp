/*
 * Moves commands through a fixed ring indexed by juce::AbstractFifo: each call reserves one slot,
 * copies the command in or out, and the scope commits on return. A full or empty queue returns
 * false.
 */
#include "remote/OscCommandQueue.h"

bool OscCommandQueue::push(const OscCommand& command) noexcept
{
    const auto scope = fifo.write(1);
    if (scope.blockSize1 > 0)
        slots[(size_t)scope.startIndex1] = command;
    else if (scope.blockSize2 > 0)
        slots[(size_t)scope.startIndex2] = command;
    else
        return false;
    return true;
}

bool OscCommandQueue::pop(OscCommand& command) noexcept
{
    const auto scope = fifo.read(1);
    if (scope.blockSize1 > 0)
        command = slots[(size_t)scope.startIndex1];
    else if (scope.blockSize2 > 0)
        command = slots[(size_t)scope.startIndex2];
    else
        return false;
    return true;
}
