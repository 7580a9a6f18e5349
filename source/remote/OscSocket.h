#pragma once

#include "remote/OscPeer.h"

#include <juce_core/juce_core.h>

#include <cstddef>

// A UDP socket bound to one address and port: what the OSC server listens on and answers from.
//
// Threads: open and close on the thread that owns the server (the message thread), while no other
// thread uses the socket; receive on the OSC thread; send and wake on the message thread (sending
// and receiving on one UDP socket from two threads is safe).
class OscSocket
{
public:
    OscSocket();
    ~OscSocket();
    OscSocket(const OscSocket&) = delete;
    OscSocket& operator=(const OscSocket&) = delete;

    // Binds to a numeric address ("127.0.0.1", "0.0.0.0", "::1") and a port (0: any free one). On
    // failure returns false with what went wrong in `error` ("port 9000 is in use on 127.0.0.1").
    bool open(const juce::String& bindAddress, int port, juce::String& error);
    void close();
    bool isOpen() const { return descriptor >= 0; }
    // The port bound to (the one the system chose for port 0).
    int getPort() const { return boundPort; }

    enum class Received
    {
        nothing,
        datagram,
        closed
    };
    // Waits up to timeoutMs (negative: no limit) for one datagram, or until woken, and puts its size
    // in `size`. A larger one is cut to `capacity`, and `size` says how large it was (more than
    // `capacity`).
    Received receive(void* buffer, std::size_t capacity, int timeoutMs, OscPeer& from, std::size_t& size);
    // Ends the wait of a receive under way, or the next one's, with nothing received.
    void wake();
    // Never waits: a datagram the system cannot take now is lost, as UDP allows.
    bool send(const OscPeer& to, const void* data, std::size_t size);

private:
    int descriptor = -1;
    const int wakeDescriptor; // an eventfd, for the life of the object
    int boundPort = 0;
};
