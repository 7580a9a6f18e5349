#include "remote/OscPeer.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include <cstring>

OscPeer OscPeer::fromNumeric(const char* host, int port)
{
    OscPeer peer;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, juce::String(port).toRawUTF8(), &hints, &found) != 0 || found == nullptr)
        return peer;
    std::memcpy(&peer.address, found->ai_addr, (size_t)found->ai_addrlen);
    peer.length = (socklen_t)found->ai_addrlen;
    freeaddrinfo(found);
    return peer;
}

int OscPeer::getPort() const
{
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return 0;
}

OscPeer OscPeer::withPort(int port) const
{
    auto moved = *this;
    if (address.ss_family == AF_INET)
        reinterpret_cast<sockaddr_in&>(moved.address).sin_port = htons((uint16_t)port);
    else if (address.ss_family == AF_INET6)
        reinterpret_cast<sockaddr_in6&>(moved.address).sin6_port = htons((uint16_t)port);
    return moved;
}

bool OscPeer::operator==(const OscPeer& other) const
{
    if (length != other.length || address.ss_family != other.address.ss_family ||
        getPort() != other.getPort())
        return false;
    if (address.ss_family == AF_INET)
        return reinterpret_cast<const sockaddr_in&>(address).sin_addr.s_addr ==
               reinterpret_cast<const sockaddr_in&>(other.address).sin_addr.s_addr;
    if (address.ss_family == AF_INET6)
        return std::memcmp(&reinterpret_cast<const sockaddr_in6&>(address).sin6_addr,
                           &reinterpret_cast<const sockaddr_in6&>(other.address).sin6_addr,
                           sizeof(in6_addr)) == 0;
    return isValid() == other.isValid();
}

juce::String OscPeer::toString() const
{
    char host[NI_MAXHOST] = {};
    if (!isValid() || getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host, sizeof(host),
                                  nullptr, 0, NI_NUMERICHOST) != 0)
        return "?";
    const juce::String text(host);
    return (address.ss_family == AF_INET6 ? "[" + text + "]" : text) + ":" + juce::String(getPort());
}
