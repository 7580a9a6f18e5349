#pragma once

#include "remote/OscPeer.h"

#include <juce_events/juce_events.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <lo/lo.h>

#include <cstdlib>
#include <functional>
#include <vector>

// For the tests of the OSC remote: the message loop pumped by hand (the plug-in build has no modal
// loops), a free UDP port, and a plain UDP sender for datagrams that no OSC tool would write.
namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace osctest
{
// Dispatches messages (async updates, timers) until `done` holds.
inline bool pumpMessagesUntil(const std::function<bool()>& done, int timeoutMs = 5000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    while (!done())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
    }
    return true;
}

inline void pumpMessagesFor(int milliseconds)
{
    pumpMessagesUntil([] { return false; }, milliseconds);
}

// A UDP port on 127.0.0.1 that was free a moment ago (the system's choice), for a tool that must be
// told its port: parallel test runs never pick the same.
inline int freeUdpPort()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    auto peer = OscPeer::fromNumeric("127.0.0.1", 0);
    ::bind(fd, reinterpret_cast<const sockaddr*>(&peer.address), peer.length);
    peer.length = sizeof(peer.address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&peer.address), &peer.length);
    ::close(fd);
    return peer.getPort();
}

// Sends raw datagrams to 127.0.0.1.
class UdpSender
{
public:
    explicit UdpSender(int port)
        : to(OscPeer::fromNumeric("127.0.0.1", port))
        , fd(::socket(AF_INET, SOCK_DGRAM, 0))
    {
    }
    ~UdpSender() { ::close(fd); }
    UdpSender(const UdpSender&) = delete;
    UdpSender& operator=(const UdpSender&) = delete;

    bool send(const void* data, size_t size)
    {
        return ::sendto(fd, data, size, 0, reinterpret_cast<const sockaddr*>(&to.address), to.length) ==
               (ssize_t)size;
    }

private:
    OscPeer to;
    int fd;
};
// A packet as liblo writes it, with the arguments `add` puts in.
inline std::vector<char> packet(const char* path, const std::function<void(lo_message)>& add = {})
{
    auto message = lo_message_new();
    if (add)
        add(message);
    std::size_t size = 0;
    auto* bytes = static_cast<char*>(lo_message_serialise(message, path, nullptr, &size));
    std::vector<char> data(bytes, bytes + size);
    std::free(bytes);
    lo_message_free(message);
    return data;
}
} // namespace osctest
