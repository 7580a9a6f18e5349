/*
 * Builds, compares and prints socket addresses held in a sockaddr_storage, viewed as sockaddr_in
 * or sockaddr_in6 according to ss_family. fromNumeric fills the address and length, then withPort
 * writes the port in network byte order, and getPort reads it back. A peer of neither family stays
 * empty with length 0, and its port reads as 0.
 */
#include "remote/OscPeer.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include <cstring>

OscPeer OscPeer::fromNumeric(const char* host, int port)
{
    // inet_pton, not getaddrinfo: only the plain forms ("1.2.3" is no address here, though the
    // resolver would read it as 1.2.0.3).
    OscPeer peer;
    auto& v4 = reinterpret_cast<sockaddr_in&>(peer.address);
    auto& v6 = reinterpret_cast<sockaddr_in6&>(peer.address);
    // IPv4 is tried first, then IPv6. A null or unparseable host leaves length and family at 0, so
    // the withPort call below changes nothing.
    if (host != nullptr && inet_pton(AF_INET, host, &v4.sin_addr) == 1)
    {
        v4.sin_family = AF_INET;
        peer.length = sizeof(sockaddr_in);
    }
    else if (host != nullptr && inet_pton(AF_INET6, host, &v6.sin6_addr) == 1)
    {
        v6.sin6_family = AF_INET6;
        peer.length = sizeof(sockaddr_in6);
    }
    return peer.withPort(port);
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
    // The port is cast to 16 bits, so only 0 to 65535 survive unchanged; 65536 becomes 0.
    if (address.ss_family == AF_INET)
        reinterpret_cast<sockaddr_in&>(moved.address).sin_port = htons((uint16_t)port);
    else if (address.ss_family == AF_INET6)
        reinterpret_cast<sockaddr_in6&>(moved.address).sin6_port = htons((uint16_t)port);
    return moved;
}

bool OscPeer::operator==(const OscPeer& other) const
{
    // Only family, length, port and the address bytes are compared. IPv6 flow info, scope id and
    // any padding in the storage never make two peers differ.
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
    // Two peers of no known family are equal when both are valid or both are empty.
    return isValid() == other.isValid();
}

juce::String OscPeer::toString() const
{
    char host[NI_MAXHOST] = {};
    // NI_NUMERICHOST keeps getnameinfo from doing a name lookup. An IPv6 host is bracketed so the
    // colon before the port stays readable, as in [::1]:9000.
    if (!isValid() || getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host, sizeof(host),
                                  nullptr, 0, NI_NUMERICHOST) != 0)
        return "?";
    const juce::String text(host);
    return (address.ss_family == AF_INET6 ? "[" + text + "]" : text) + ":" + juce::String(getPort());
}
