/*
 * Tests OscSubscribers, the list of peers that receive the state, where each host and port pair is
 * its own entry and times are passed in milliseconds. A subscribe adds a new peer or renews a
 * known one, expire drops the peers whose last subscribe is more than 60000 ms old, unsubscribe
 * removes one peer, and adding stops at maxSubscribers. OscPeer accepts only numeric IPv4 or IPv6
 * text.
 */
#include "remote/OscSubscribers.h"

#include <gtest/gtest.h>

// Who gets the state: renewal, the 60 s lifetime, unsubscribing and the cap.
namespace
{
// A numeric IPv4 peer shared by the tests, and withPort derives the other ports from it.
const auto controller = OscPeer::fromNumeric("127.0.0.1", 9001);

TEST(OscSubscribers, AreKeptWhileRenewedWithinAMinute)
{
    OscSubscribers subscribers;
    EXPECT_EQ(subscribers.subscribe(controller, 0.0), OscSubscribers::Outcome::added);
    // 50000 ms is within the 60000 ms lifetime that started with the subscribe at 0, so the entry
    // stays.
    subscribers.expire(50000.0);
    EXPECT_EQ(subscribers.size(), 1);
    EXPECT_EQ(subscribers.subscribe(controller, 50000.0), OscSubscribers::Outcome::renewed);
    // The renewal at 50000 moves the deadline to 110000, so 109000 keeps the entry and 110001
    // drops it, which shows the lifetime counts from the last subscribe.
    subscribers.expire(109000.0);
    EXPECT_EQ(subscribers.size(), 1);
    subscribers.expire(110001.0);
    EXPECT_EQ(subscribers.size(), 0);
}

TEST(OscSubscribers, EachPortIsItsOwnSubscriberAndLeavesAlone)
{
    OscSubscribers subscribers;
    const auto otherPort = controller.withPort(9002);
    const auto otherHost = OscPeer::fromNumeric("127.0.0.2", 9001);
    const auto ipv6 = OscPeer::fromNumeric("::1", 9001);
    for (const auto& peer : {controller, otherPort, otherHost, ipv6})
        EXPECT_EQ(subscribers.subscribe(peer, 0.0), OscSubscribers::Outcome::added) << peer.toString();
    EXPECT_TRUE(subscribers.unsubscribe(otherPort));
    // The peer is already gone, so the second call reports that nothing was removed.
    EXPECT_FALSE(subscribers.unsubscribe(otherPort));
    ASSERT_EQ(subscribers.size(), 3);
    // The remaining subscribers keep the order in which they were added.
    EXPECT_EQ(subscribers[0], controller);
    EXPECT_EQ(subscribers[1], otherHost);
    EXPECT_EQ(subscribers[2], ipv6);
}

TEST(OscSubscribers, AFloodOfPortsCannotGrowTheList)
{
    OscSubscribers subscribers;
    for (int port = 1000; port < 1100; ++port)
        subscribers.subscribe(controller.withPort(port), 0.0);
    // 100 distinct ports were offered, and only maxSubscribers of them were kept.
    EXPECT_EQ(subscribers.size(), OscSubscribers::maxSubscribers);
    EXPECT_EQ(subscribers.subscribe(controller.withPort(5000), 0.0), OscSubscribers::Outcome::full);
    // One already in renews.
    EXPECT_EQ(subscribers.subscribe(controller.withPort(1000), 1.0), OscSubscribers::Outcome::renewed);
}

TEST(OscPeer, ReadsNumericAddressesOnly)
{
    EXPECT_EQ(controller.toString(), "127.0.0.1:9001");
    EXPECT_EQ(OscPeer::fromNumeric("::1", 80).toString(), "[::1]:80");
    // A host name, an empty string, an octet above 255, a three-part address and a null pointer
    // all give an invalid peer.
    EXPECT_FALSE(OscPeer::fromNumeric("localhost", 80).isValid());
    EXPECT_FALSE(OscPeer::fromNumeric("", 80).isValid());
    EXPECT_FALSE(OscPeer::fromNumeric("300.1.1.1", 80).isValid());
    EXPECT_FALSE(OscPeer::fromNumeric("1.2.3", 80).isValid());
    EXPECT_FALSE(OscPeer::fromNumeric(nullptr, 80).isValid());
}
} // namespace
