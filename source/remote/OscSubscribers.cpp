/*
 * Keeps subscribers in a vector searched linearly. A known peer is renewed before the cap is
 * checked, so it still renews when the list is full. expire must be called by the owner on the
 * same clock that subscribe is given.
 */
#include "remote/OscSubscribers.h"

#include <algorithm>

OscSubscribers::Outcome OscSubscribers::subscribe(const OscPeer& peer, double nowMs)
{
    for (auto& subscriber : subscribers)
        if (subscriber.peer == peer)
        {
            subscriber.renewedMs = nowMs;
            return Outcome::renewed;
        }
    if ((int)subscribers.size() >= maxSubscribers)
        return Outcome::full;
    subscribers.push_back({peer, nowMs});
    return Outcome::added;
}

bool OscSubscribers::unsubscribe(const OscPeer& peer)
{
    const auto before = subscribers.size();
    subscribers.erase(std::remove_if(subscribers.begin(), subscribers.end(),
                                     [&peer](const Subscriber& s) { return s.peer == peer; }),
                      subscribers.end());
    return subscribers.size() != before;
}

void OscSubscribers::expire(double nowMs)
{
    subscribers.erase(std::remove_if(subscribers.begin(), subscribers.end(),
                                     [nowMs](const Subscriber& s)
                                     { return nowMs - s.renewedMs > lifetimeMs; }),
                      subscribers.end());
}
