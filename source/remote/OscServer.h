#pragma once

#include "remote/OscCommandQueue.h"
#include "remote/OscSocket.h"

#include <atomic>
#include <functional>
#include <thread>

// The OSC thread: receives datagrams on its socket, decodes them (OscDecoder) and queues the
// commands for the message thread, counting what it ignores. It never waits on anyone: a full queue
// drops the command. It sleeps until a datagram comes; stop() wakes it to look at its stop flag.
//
// Threads: start, stop, takeCommand and send on the owner's thread (the message thread); the
// counters are atomics for any thread; `commandArrived` is called on the OSC thread.
class OscServer
{
public:
    struct Counters
    {
        std::atomic<juce::int64> accepted{0};
        std::atomic<juce::int64> malformed{0};
        std::atomic<juce::int64> unknownAddress{0};
        // Written by the OSC thread, and by the message thread for what only it can check (a row
        // beyond the list).
        std::atomic<juce::int64> wrongArguments{0};
        // Commands that found the queue full.
        std::atomic<juce::int64> dropped{0};

        juce::int64 ignored() const
        {
            return malformed.load() + unknownAddress.load() + wrongArguments.load() + dropped.load();
        }
    };

    // The largest datagram read whole; a larger one is malformed for us.
    static constexpr std::size_t maxDatagram = 4096;

    explicit OscServer(std::function<void()> commandArrived);
    ~OscServer();
    OscServer(const OscServer&) = delete;
    OscServer& operator=(const OscServer&) = delete;

    // Listens on a numeric address and a port (0: any free one); on failure says why in `error`.
    bool start(const juce::String& bindAddress, int port, juce::String& error);
    void stop();
    bool isRunning() const { return socket.isOpen(); }
    int getPort() const { return socket.getPort(); }

    bool takeCommand(OscCommand& command) noexcept { return queue.pop(command); }
    bool send(const OscPeer& to, const void* data, std::size_t size) { return socket.send(to, data, size); }

    Counters& getCounters() { return counters; }
    const Counters& getCounters() const { return counters; }

private:
    void run();
    void handleDatagram(const void* data, std::size_t size, const OscPeer& from);

    const std::function<void()> commandArrived;
    OscSocket socket;
    OscCommandQueue queue;
    Counters counters;
    // Set by the owner's thread; read by the OSC thread.
    std::atomic<bool> running{false};
    std::thread thread;
};
