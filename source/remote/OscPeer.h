#pragma once

#include <juce_core/juce_core.h>

#include <sys/socket.h>

// A UDP address and port (IPv4 or IPv6), as a datagram came from or as one is sent to. A plain
// value, so that it can travel in an OscCommand.
//
// Threads: a plain value.
struct OscPeer
{
    sockaddr_storage address{};
    socklen_t length = 0;

    // A numeric address ("127.0.0.1", "::1") and a port; an empty peer when the text is no address.
    static OscPeer fromNumeric(const char* host, int port);

    bool isValid() const { return length > 0; }
    int getPort() const;
    // The same host at another port.
    OscPeer withPort(int port) const;
    bool operator==(const OscPeer& other) const;
    // "127.0.0.1:9000", "[::1]:9000".
    juce::String toString() const;
};
