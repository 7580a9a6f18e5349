#include "ThreadCallCounter.h"
#include "plugin/MidiLearnMap.h"
#include "support/AudioFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

// The audio thread hands messages of different lengths to the map without pause while the message
// thread arms targets, switches learn mode (which writes midi.map) and reads the keys. A key read
// must always be one whole message's key, and the audio thread must never allocate. Run it under
// ThreadSanitizer to catch unguarded access as well.
TEST(MidiLearnConcurrency, AudioThreadLearningMeetsMessageThreadClicks)
{
    fixtures::TempFolder folder;
    MidiLearnMap map(folder.file("midi.map"));

    const std::vector<juce::MidiMessage> messages = {
        juce::MidiMessage::midiClock(),
        juce::MidiMessage::noteOn(1, 60, (juce::uint8)100),
        juce::MidiMessage::controllerEvent(3, 16, 127),
        juce::MidiMessage::createSysExMessage("\x7e\x7f\x06\x01\x02\x03\x04\x05\x06\x07", 10),
    };
    std::set<juce::String> wholeKeys{""};
    for (const auto& message : messages)
        wholeKeys.insert(MidiLearnMap::keyForMessage(message));

    std::atomic<bool> started{false}, finished{false};
    std::atomic<long> audioAllocations{0};
    std::atomic<long> badActions{0};
    std::thread audioThread(
        [&]
        {
            const ThreadCallCounter counter;
            started = true;
            size_t next = 0;
            while (!finished.load())
            {
                int action = -1;
                if (map.handleMessage(messages[next], action) &&
                    (action < 0 || action >= numTransportActions))
                    ++badActions;
                next = (next + 1) % messages.size();
            }
            audioAllocations = counter.get().allocations();
        });
    while (!started.load())
        std::this_thread::yield();

    int tornKeys = 0;
    int roundsLearned = 0;
    std::set<juce::String> learned;
    for (int round = 0; round < 1000; ++round)
    {
        map.setLearning(true);
        map.learn(round % numTransportActions);
        // Read the keys while the audio thread may be storing one, then wait for it to do so.
        for (int spin = 0;; ++spin)
        {
            for (int binding = 0; binding < numTransportActions; ++binding)
            {
                const auto key = map.getMessageKey(binding);
                if (wholeKeys.count(key) == 0)
                    ++tornKeys;
                learned.insert(key);
            }
            if (map.getLearnTarget() < 0)
            {
                ++roundsLearned;
                break;
            }
            if (spin > 10000)
                break;
            std::this_thread::yield();
        }
        if (round % 100 == 99)
            map.setLearning(false);
    }
    finished = true;
    audioThread.join();
    map.setLearning(false);

    EXPECT_EQ(tornKeys, 0);
    EXPECT_EQ(badActions.load(), 0);
    EXPECT_EQ(audioAllocations.load(), 0);
    EXPECT_GT(roundsLearned, 500) << "the audio thread hardly learned: the test proved little";
    EXPECT_GT(learned.size(), 2u);

    // What was written last is what the map holds.
    MidiLearnMap reread(folder.file("midi.map"));
    for (int binding = 0; binding < numTransportActions; ++binding)
        EXPECT_EQ(reread.getMessageKey(binding), map.getMessageKey(binding)) << binding;
}
