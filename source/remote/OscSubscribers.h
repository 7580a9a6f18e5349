#pragma once

#include "remote/OscPeer.h"

#include <vector>

// Who gets the player's state: each subscriber is a host and port that asked for it, kept until it
// unsubscribes or has not renewed its subscription for `lifetimeMs`. The list is capped, so that a
// flood of subscriptions from many ports cannot grow it.
//
// Threads: the message thread (OscRemote's); times are the caller's milliseconds.
class OscSubscribers
{
public:
    static constexpr double lifetimeMs = 60000.0;
    static constexpr int maxSubscribers = 16;

    enum class Outcome
    {
        added,
        renewed,
        full
    };

    Outcome subscribe(const OscPeer& peer, double nowMs);
    // Whether it was subscribed.
    bool unsubscribe(const OscPeer& peer);
    // Removes the subscriptions not renewed within the lifetime.
    void expire(double nowMs);
    void clear() { subscribers.clear(); }

    int size() const { return (int)subscribers.size(); }
    bool empty() const { return subscribers.empty(); }
    const OscPeer& operator[](int index) const { return subscribers[(size_t)index].peer; }

private:
    struct Subscriber
    {
        OscPeer peer;
        double renewedMs = 0.0;
    };
    std::vector<Subscriber> subscribers;
};
