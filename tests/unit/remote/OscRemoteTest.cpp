/*
 * Drives a real engine from outside the process. OscRemoteRig builds an EngineRig with three
 * one-second tracks, turns off the GO window, and starts an OscRemote on a port chosen by the OS.
 * Each test sends datagrams with liblo's oscsend and then pumps the message loop until the engine
 * shows the change, because commands arrive asynchronously. Subscribers are OscDump processes
 * whose lines are read back. The tests also cover the report timer's rate, the OSC thread's
 * sleeping, and how two instances share ports.
 */
#include "OscCommandLineTools.h"

#include "remote/OscRemote.h"
#include "support/EngineRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <string>

// A running engine driven from outside by liblo's oscsend, as a controller would: every address
// reaches the engine and changes its state, wrong messages are counted and change nothing, and a
// subscriber (oscdump) hears the state and the position.
namespace
{
using osctest::oscsend;
using osctest::pumpMessagesUntil;

constexpr juce::int64 trackSamples = 44100; // one second

class OscRemoteRig : public ::testing::Test
{
public:
    // ASSERT in SetUp ends the test before its body when the remote fails to listen.
    void SetUp() override
    {
        for (int track = 1; track <= 3; ++track)
            rig.addTrack(track, trackSamples);
        // No GO window: the steps below press NEXT and PLAY in quick succession on purpose.
        rig.engine.getShowSettings().goWindowMs = 0.0f;
        rig.useHardCuts();
        OscSettings settings;
        settings.enabled = true;
        // Port 0 makes the OS choose a free port, and getPort then reports the one actually bound,
        // so test runs do not collide.
        settings.port = 0;
        remote.setSettings(settings);
        ASSERT_TRUE(remote.isListening()) << remote.getStatus();
        port = remote.getPort();
    }

    bool send(const juce::StringArray& message) { return oscsend(port, message); }
    PlaylistEntry* entry(int index) { return rig.engine.getPlaylist().get(index); }
    PlaylistEntry* current() { return entry(rig.engine.getPlaylist().getCurrentIndex()); }
    TransportState& transport() { return rig.engine.getTransport(); }

    // Declared before remote so the engine exists when OscRemote receives it. The remote is also
    // destroyed first, while the engine still exists.
    EngineRig rig{512};
    OscRemote remote{rig.engine};
    int port = 0;
};

// One step of a scenario: before changes the engine directly, the message is sent, and done is
// polled until the engine shows the effect.
struct Step
{
    juce::StringArray message;
    std::function<void(OscRemoteRig&)> before;
    std::function<bool(OscRemoteRig&)> done;
};

class OscEveryAddress : public OscRemoteRig
{
};

// The steps depend on each other's state. goto 2 selects index 1, next moves to 2 and previous
// back to 1, so stopmark, hotcue, segue, intro and cue all act on entry(1). Play alternates: a
// bare play starts, i 1 keeps playing, i 0 stops, T starts again and a bare play stops.
TEST_F(OscEveryAddress, ReachesTheEngineFromOscsend)
{
    const auto nothing = [](OscRemoteRig&) {};
    const std::vector<Step> steps{
        {{"/reelbox/goto", "i", "2"},
         nothing,
         [](OscRemoteRig& r) { return r.rig.engine.getPlaylist().getCurrentIndex() == 1; }},
        {{"/reelbox/next"},
         nothing,
         [](OscRemoteRig& r) { return r.rig.engine.getPlaylist().getCurrentIndex() == 2; }},
        {{"/reelbox/previous"},
         nothing,
         [](OscRemoteRig& r) { return r.rig.engine.getPlaylist().getCurrentIndex() == 1; }},
        {{"/reelbox/play"}, nothing, [](OscRemoteRig& r) { return !r.transport().stopped.load(); }},
        {{"/reelbox/play", "i", "1"}, nothing, [](OscRemoteRig& r) { return !r.transport().stopped.load(); }},
        {{"/reelbox/play", "i", "0"}, nothing, [](OscRemoteRig& r) { return r.transport().stopped.load(); }},
        {{"/reelbox/play", "T"}, nothing, [](OscRemoteRig& r) { return !r.transport().stopped.load(); }},
        {{"/reelbox/play"}, nothing, [](OscRemoteRig& r) { return r.transport().stopped.load(); }},
        {{"/reelbox/loop"}, nothing, [](OscRemoteRig& r) { return r.transport().looping.load(); }},
        {{"/reelbox/loop", "i", "0"}, nothing, [](OscRemoteRig& r) { return !r.transport().looping.load(); }},
        {{"/reelbox/host"}, nothing, [](OscRemoteRig& r) { return r.transport().followHost.load(); }},
        {{"/reelbox/host", "f", "0"},
         nothing,
         [](OscRemoteRig& r) { return !r.transport().followHost.load(); }},
        {{"/reelbox/stopmark"}, nothing, [](OscRemoteRig& r) { return r.entry(1)->hasStopMark(); }},
        {{"/reelbox/stopmark"}, nothing, [](OscRemoteRig& r) { return !r.entry(1)->hasStopMark(); }},
        {{"/reelbox/fadeout"},
         nothing,
         [](OscRemoteRig& r) { return r.transport().fadeToStopPresses.load() == 1u; }},
        {{"/reelbox/hotcue", "i", "3"},
         [](OscRemoteRig& r) { r.entry(1)->setHotCue(3, 0.5f); },
         [](OscRemoteRig& r) { return r.entry(1)->getPosition() == 0.5f; }},
        {{"/reelbox/segue"},
         [](OscRemoteRig& r) { r.rig.engine.getPlaylist().setEntryPosition(r.entry(1), 0.75f); },
         [](OscRemoteRig& r) { return r.entry(1)->getSegue() == 0.75f; }},
        {{"/reelbox/intro"},
         [](OscRemoteRig& r) { r.rig.engine.getPlaylist().setEntryPosition(r.entry(1), 0.25f); },
         [](OscRemoteRig& r) { return r.entry(1)->getIntro() == 0.25f; }},
        {{"/reelbox/cue"},
         [](OscRemoteRig& r) { r.entry(1)->setCue(0.125f); },
         [](OscRemoteRig& r) { return r.entry(1)->getPosition() == 0.125f; }},
        {{"/reelbox/volume", "f", "-6"},
         nothing,
         [](OscRemoteRig& r) { return std::abs(r.transport().outputGain.load() - 0.501187f) < 1.0e-5f; }},
        {{"/reelbox/volume", "i", "40"},
         nothing,
         [](OscRemoteRig& r) { return r.transport().outputGain.load() == 3.0f; }},
    };

    for (const auto& step : steps)
    {
        step.before(*this);
        ASSERT_TRUE(send(step.message)) << step.message.joinIntoString(" ");
        EXPECT_TRUE(pumpMessagesUntil([&] { return step.done(*this); }))
            << step.message.joinIntoString(" ") << " did not reach the engine";
    }
    // All 21 steps are counted as accepted, and none as ignored.
    EXPECT_EQ(remote.getCounters().accepted.load(), (juce::int64)steps.size());
    EXPECT_EQ(remote.getCounters().ignored(), 0);
}

TEST_F(OscRemoteRig, WrongMessagesAreCountedAndChangeNothing)
{
    // goto 4 is within the wire's range, so the decoder accepts it and it fails only against a
    // list of three tracks. That is why there are eight messages but seven wrongArguments and one
    // unknownAddress.
    const juce::StringArray wrong[] = {
        {"/reelbox/goto", "s", "2"},   {"/reelbox/goto", "i", "4"}, // beyond the list
        {"/reelbox/hotcue", "i", "9"}, {"/reelbox/volume"},         {"/reelbox/play", "i", "2"},
        {"/reelbox/next", "i", "1"},   {"/reelbox/nowhere"},        {"/reelbox/goto", "ii", "1", "2"},
    };
    for (const auto& message : wrong)
        ASSERT_TRUE(send(message)) << message.joinIntoString(" ");
    const auto& counters = remote.getCounters();
    // oscsend returns once the datagram has left, so the counters are polled until all eight have
    // been handled.
    EXPECT_TRUE(pumpMessagesUntil([&] { return counters.ignored() == 8; })) << counters.ignored();
    EXPECT_EQ(counters.unknownAddress.load(), 1);
    EXPECT_EQ(counters.wrongArguments.load(), 7);
    EXPECT_EQ(counters.accepted.load(), 1); // the row beyond the list is only known as wrong later
    // Index -1, stopped, and a gain of 1.0 are the state SetUp left, which shows that no wrong
    // message changed the engine.
    EXPECT_EQ(rig.engine.getPlaylist().getCurrentIndex(), -1);
    EXPECT_TRUE(transport().stopped.load());
    EXPECT_EQ(transport().outputGain.load(), 1.0f);
}

TEST_F(OscRemoteRig, GotoTwoThenPlayRendersTheSecondTrack)
{
    // Each oscsend process exits before the next one starts, so goto reaches the remote before
    // play. The zero GO window from SetUp lets play follow at once.
    ASSERT_TRUE(send({"/reelbox/goto", "i", "2"}));
    ASSERT_TRUE(send({"/reelbox/play", "i", "1"}));
    ASSERT_TRUE(pumpMessagesUntil([&] { return !transport().stopped.load(); }));

    const auto heard = rig.renderBlocks(20);
    EXPECT_TRUE(isRun(heard, 0, heard.size(), 2, 0))
        << "first heard: track " << heard[0].track << " sample " << heard[0].index;
}

// The report timer wakes the message thread ten times a second only while someone listens.
TEST_F(OscRemoteRig, TheReportsRunTenTimesASecondOnlyWhileSomeoneIsSubscribed)
{
    // Counts report ticks during two seconds of message pumping and halves the result.
    const auto ticksPerSecond = [this]
    {
        const auto before = remote.getNumReportTicks();
        osctest::pumpMessagesFor(2000);
        return (remote.getNumReportTicks() - before) / 2.0;
    };
    osctest::pumpMessagesFor(1100);
    // The idle limit allows about one stray tick a second, where a running timer would give about
    // ten.
    EXPECT_LE(ticksPerSecond(), 1.5) << "nobody subscribed";

    osctest::OscDump dump;
    ASSERT_TRUE(send({"/reelbox/subscribe", "i", juce::String(dump.port)}));
    ASSERT_TRUE(pumpMessagesUntil([&] { return remote.getNumSubscribers() == 1; }));
    // 7.0 rather than 10 leaves room for scheduling delay.
    EXPECT_GE(ticksPerSecond(), 7.0) << "subscribed";

    ASSERT_TRUE(send({"/reelbox/unsubscribe", "i", juce::String(dump.port)}));
    ASSERT_TRUE(pumpMessagesUntil([&] { return remote.getNumSubscribers() == 0; }));
    // Gives the timer time to stop before the next measurement starts.
    osctest::pumpMessagesFor(200);
    EXPECT_LE(ticksPerSecond(), 1.5) << "the last one left";
}

// The OSC thread sleeps until a datagram comes, and turning the remote off still ends it at once.
TEST_F(OscRemoteRig, TheOscThreadSleepsUntilADatagramComesAndEndsAtOnceWhenTurnedOff)
{
    // /proc's files report no size, so they are read as streams.
    const auto oscThreadSwitches = []
    {
        // Stays -1 when no thread is named Reelbox OSC. Otherwise it sums both the voluntary and
        // nonvoluntary ctxt_switches lines of that thread's status file.
        long long switches = -1;
        for (const auto& task :
             juce::File("/proc/self/task").findChildFiles(juce::File::findDirectories, false))
        {
            std::ifstream comm(task.getChildFile("comm").getFullPathName().toStdString());
            std::string name;
            std::getline(comm, name);
            if (name != "Reelbox OSC")
                continue;
            std::ifstream status(task.getChildFile("status").getFullPathName().toStdString());
            switches = 0;
            for (std::string line; std::getline(status, line);)
                if (line.find("ctxt_switches:") != std::string::npos)
                    switches += std::stoll(line.substr(line.find(':') + 1));
        }
        return switches;
    };
    juce::Thread::sleep(100); // the thread names itself as it starts
    const auto before = oscThreadSwitches();
    ASSERT_GE(before, 0) << "no thread named Reelbox OSC";
    // A whole second of idling should add at most three context switches.
    juce::Thread::sleep(1000);
    // One that looked at its stop flag every 50 ms would have switched about twenty times.
    EXPECT_LE(oscThreadSwitches() - before, 3);

    ASSERT_TRUE(send({"/reelbox/loop"}));
    EXPECT_TRUE(pumpMessagesUntil([&] { return transport().looping.load(); })) << "a datagram wakes it";

    // Default-constructed settings turn the remote off. Stopping the thread must take under 100
    // ms, so the thread cannot be left asleep waiting for a datagram.
    const auto from = juce::Time::getMillisecondCounterHiRes();
    remote.setSettings({}); // off, handled at once on the message thread
    EXPECT_FALSE(remote.isListening());
    EXPECT_LT(juce::Time::getMillisecondCounterHiRes() - from, 100.0);
}

// OscDump lines read as path, type tags and values. The time tag is already removed.
TEST_F(OscRemoteRig, ASubscriberHearsTheStateAndThePositionUntilItLeaves)
{
    osctest::OscDump dump;
    ASSERT_TRUE(send({"/reelbox/subscribe", "i", juce::String(dump.port)}));
    // The whole state at once: no track yet, paused, no loop.
    EXPECT_TRUE(dump.waitForLine("/reelbox/track is 0 \"\""));
    EXPECT_TRUE(dump.waitForLine("/reelbox/playing i 0"));
    EXPECT_TRUE(dump.waitForLine("/reelbox/looping i 0"));

    // The second track gets a stop mark, so that playing it through stops there.
    entry(1)->setStopMark(true);
    ASSERT_TRUE(send({"/reelbox/goto", "i", "2"}));
    EXPECT_TRUE(dump.waitForLine("/reelbox/track is 2 \"track2\""));
    // Loop is switched on and off again, so looping is off when the track plays through and the
    // stop mark can end it.
    ASSERT_TRUE(send({"/reelbox/loop"}));
    EXPECT_TRUE(dump.waitForLine("/reelbox/looping i 1"));
    ASSERT_TRUE(send({"/reelbox/loop"}));
    ASSERT_TRUE(send({"/reelbox/play"}));
    EXPECT_TRUE(dump.waitForLine("/reelbox/playing i 1"));

    // Half the track, then a second of the message loop: about ten positions, the last one halfway.
    for (int block = 0; block < (int)trackSamples / 2 / rig.blockSize; ++block)
        rig.render();
    // 44100 / 2 / 512 gives 43 blocks, which is 22016 samples or about 0.4992 s.
    const auto before = dump.linesContaining("/reelbox/position ff");
    osctest::pumpMessagesFor(1000);
    const auto positions = dump.linesContaining("/reelbox/position ff") - before;
    // About ten positions a second are expected, and 5 to 15 allows for timing.
    EXPECT_GE(positions, 5);
    EXPECT_LE(positions, 15);
    const auto played = (float)(trackSamples / 2 / rig.blockSize * rig.blockSize) / 44100.0f;
    juce::StringArray last;
    for (const auto& line : dump.lines())
        if (line.startsWith("/reelbox/position ff "))
            last = juce::StringArray::fromTokens(line, " ", "");
    // The tokens are the path, "ff", the time played and the time left. The track lasts one
    // second, so the two values add up to 1.
    ASSERT_EQ(last.size(), 4);
    EXPECT_NEAR(last[2].getFloatValue(), played, 0.001f);
    EXPECT_NEAR(last[3].getFloatValue(), 1.0f - played, 0.001f);

    // Played to its end: the stop mark stops it, and the subscriber hears why.
    for (int block = 0; block < (int)trackSamples / rig.blockSize + 20; ++block)
        rig.render();
    EXPECT_TRUE(dump.waitForLine("/reelbox/stopped s \"stopmark\""));
    EXPECT_TRUE(dump.waitForLine("/reelbox/playing i 0"));
    // After stopping at the mark, the current row moves on to the third track.
    EXPECT_TRUE(dump.waitForLine("/reelbox/track is 3 \"track3\""));

    ASSERT_TRUE(send({"/reelbox/unsubscribe", "i", juce::String(dump.port)}));
    ASSERT_TRUE(pumpMessagesUntil([&] { return remote.getNumSubscribers() == 0; }));
    // After unsubscribing, a play command must add no lines to the dump within half a second.
    const auto heardBefore = dump.lines().size();
    ASSERT_TRUE(send({"/reelbox/play"}));
    osctest::pumpMessagesFor(500);
    EXPECT_EQ(dump.lines().size(), heardBefore);
}

// Two remotes on separate engines: a port the first one holds is refused to the second with a
// status message, a port chosen by the OS then works, and a command reaches only the instance it
// was sent to.
TEST(OscRemote, EachInstanceHasItsOwnPortAndAPortInUseIsReported)
{
    EngineRig first(512), second(512);
    OscRemote firstRemote(first.engine), secondRemote(second.engine);
    OscSettings settings;
    settings.enabled = true;
    settings.port = 0;
    firstRemote.setSettings(settings);
    ASSERT_TRUE(firstRemote.isListening());
    EXPECT_EQ(firstRemote.getStatus(), "listening on 127.0.0.1:" + juce::String(firstRemote.getPort()));

    settings.port = firstRemote.getPort();
    secondRemote.setSettings(settings);
    EXPECT_FALSE(secondRemote.isListening());
    EXPECT_EQ(secondRemote.getStatus(), "port " + juce::String(settings.port) + " on 127.0.0.1 is in use");

    settings.port = 0;
    secondRemote.setSettings(settings);
    ASSERT_TRUE(secondRemote.isListening());
    ASSERT_TRUE(oscsend(secondRemote.getPort(), {"/reelbox/loop"}));
    ASSERT_TRUE(pumpMessagesUntil([&] { return second.engine.getTransport().looping.load(); }));
    EXPECT_FALSE(first.engine.getTransport().looping.load());

    // Turning OSC off releases the port and sets the status to "off".
    settings.enabled = false;
    firstRemote.setSettings(settings);
    EXPECT_FALSE(firstRemote.isListening());
    EXPECT_EQ(firstRemote.getStatus(), "off");
}
} // namespace
