/*
 * Runs the receive loop on its own thread. Each datagram is size-checked, decoded, stamped with
 * its sender and pushed to the queue, and the callback fires after a successful push. start
 * reopens the socket before launching the thread. stop clears the flag, wakes the socket, joins
 * the thread, closes the socket and empties the queue, in that order.
 */
#include "remote/OscServer.h"

#include "remote/OscDecoder.h"

#include <array>

OscServer::OscServer(std::function<void()> arrived)
    : commandArrived(std::move(arrived))
{
}

OscServer::~OscServer()
{
    stop();
}

bool OscServer::start(const juce::String& bindAddress, int port, juce::String& error)
{
    // Any earlier thread and socket are stopped first, so at most one receive loop runs.
    stop();
    if (!socket.open(bindAddress, port, error))
        return false;
    running = true;
    thread = std::thread([this] { run(); });
    return true;
}

void OscServer::stop()
{
    // The flag is cleared before the wake. If the wake came first, the loop could consume it, see
    // running still true and go back to sleep, and then the join would never return.
    running = false;
    socket.wake();
    if (thread.joinable())
        thread.join();
    // The socket is closed only after the join, so the thread never polls a closed descriptor.
    socket.close();
    // Commands of the closed socket are not carried out later.
    OscCommand stale;
    while (queue.pop(stale))
    {
    }
}

void OscServer::run()
{
    juce::Thread::setCurrentThreadName("Reelbox OSC");
    // One more byte than we read whole, so that a larger datagram shows as one.
    std::array<char, maxDatagram + 1> buffer{};
    while (running.load())
    {
        OscPeer from;
        std::size_t size = 0;
        // Asleep until a datagram comes or stop() wakes it.
        const auto received = socket.receive(buffer.data(), buffer.size(), -1, from, size);
        // Closed means the socket failed. The loop ends then even while running is still set.
        if (received == OscSocket::Received::closed)
            break;
        if (received == OscSocket::Received::datagram)
            handleDatagram(buffer.data(), size, from);
    }
}

void OscServer::handleDatagram(const void* data, std::size_t size, const OscPeer& from)
{
    // With MSG_TRUNC, size is the datagram's full length, so anything of 4097 bytes or more is
    // rejected here.
    if (size > maxDatagram)
    {
        counters.malformed.fetch_add(1);
        return;
    }
    auto result = OscDecoder::decodePacket(data, size);
    switch (result.outcome)
    {
        case OscDecoder::Outcome::malformed:
            counters.malformed.fetch_add(1);
            return;
        case OscDecoder::Outcome::unknownAddress:
            counters.unknownAddress.fetch_add(1);
            return;
        case OscDecoder::Outcome::wrongArguments:
            counters.wrongArguments.fetch_add(1);
            return;
        case OscDecoder::Outcome::accepted:
            break;
    }
    // The sender is stamped after decoding, so subscriptions and replies know where the command
    // came from.
    result.command.peer = from;
    // When the queue is full the command is dropped rather than waited on. The callback fires only
    // for queued commands.
    if (!queue.push(result.command))
    {
        counters.dropped.fetch_add(1);
        return;
    }
    counters.accepted.fetch_add(1);
    commandArrived();
}
