#include "ThreadCallCounter.h"
#include "engine/MidiLearnMap.h"
#include "support/AudioFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <thread>
#include <vector>

namespace
{
// Polls from the message thread's side; false when the condition did not come true in time.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 20000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}
} // namespace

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
                    (action < 0 || action >= numLearnableActions))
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
        map.learn(round % numLearnableActions);
        // Read the keys while the audio thread may be storing one, then wait for it to do so.
        for (int spin = 0;; ++spin)
        {
            for (int binding = 0; binding < numLearnableActions; ++binding)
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
    for (int binding = 0; binding < numLearnableActions; ++binding)
        EXPECT_EQ(reread.getMessageKey(binding), map.getMessageKey(binding)) << binding;
}

// The message thread rebinds, reads, saves and folds without pause while the audio thread handles
// one bound message over and over: every single one must trigger its action, whatever table it
// meets. (A lock the audio thread may only try would drop the ones that meet it held.)
TEST(MidiLearnConcurrency, BoundCommandIsNeverDroppedWhileTheMessageThreadRebinds)
{
    fixtures::TempFolder folder;
    MidiLearnMap map(folder.file("midi.map"));
    map.setMessageKey(TogglePlay, "90 3c 64");
    const auto bound = juce::MidiMessage::noteOn(1, 60, (juce::uint8)100);

    std::atomic<bool> started{false}, finished{false};
    std::atomic<long> handled{0}, dropped{0}, audioAllocations{0};
    std::thread audioThread(
        [&]
        {
            const ThreadCallCounter counter;
            started = true;
            while (!finished.load())
            {
                int action = -1;
                if (!map.handleMessage(bound, action) || action != TogglePlay)
                    ++dropped;
                ++handled;
            }
            audioAllocations = counter.get().allocations();
        });
    ASSERT_TRUE(waitUntil([&] { return started.load(); }));

    // None of these is the bound message's key, so the lower bindings never take it over.
    const char* const otherKeys[] = {"b0 10 7f", "f8", "90 3c 63", "90 3C 64", ""};
    int rounds = 0;
    int wrongKeys = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const auto overlappedEnough = [&]
    { return handled.load() >= 20000 || std::chrono::steady_clock::now() > deadline; };
    for (; rounds < 10000 || !overlappedEnough(); ++rounds)
    {
        map.setMessageKey(rounds % TogglePlay, otherKeys[rounds % 5]);
        map.setMessageKey(ToggleLoop, otherKeys[(rounds + 1) % 5]);
        // The same key again still replaces the whole table.
        map.setMessageKey(TogglePlay, "90 3c 64");
        if (map.getMessageKey(TogglePlay) != "90 3c 64")
            ++wrongKeys;
        map.update();
        if (rounds % 100 == 0)
        {
            EXPECT_TRUE(map.save());
        }
    }
    finished = true;
    audioThread.join();

    EXPECT_EQ(dropped.load(), 0) << "of " << handled.load() << " messages in " << rounds << " rounds";
    EXPECT_GE(handled.load(), 20000) << "the threads hardly overlapped: the test proved little";
    EXPECT_EQ(wrongKeys, 0);
    EXPECT_EQ(audioAllocations.load(), 0);
}

// Rounds of learning: the message thread arms one binding per round and the audio thread keeps
// sending that round's own message, which it learns. Once the message thread has seen the key
// learned and switched learn mode off, every message the audio thread sends must trigger the
// binding; the audio thread counts the ones that do not.
class MidiLearnConcurrencyRounds : public ::testing::Test
{
protected:
    static constexpr int numRounds = 300;

    void SetUp() override
    {
        for (int round = 0; round < numRounds; ++round)
            messages.push_back(juce::MidiMessage::controllerEvent(1 + round / 128, round % 128, 64));
        audioThread = std::thread([this] { runAudio(); });
    }

    void TearDown() override
    {
        finished = true;
        audioThread.join();
    }

    static int targetOf(int round) { return round % numLearnableActions; }

    // Message thread: makes the audio thread send the round's message, and only that one.
    bool startRound(int round)
    {
        currentRound = round;
        return waitUntil([&] { return roundSeen.load() == round; });
    }

    // Message thread: switches learn mode on and arms the round's binding (which the audio thread
    // may have learned by the time this returns).
    void arm(int round)
    {
        map.setLearning(true);
        map.learn(targetOf(round));
    }

    // Message thread: from now on, the audio thread's messages must trigger the learned binding.
    void expectTriggersFrom(int round) { learnedRound = round; }

    // Message thread: waits until the audio thread has sent a few messages after the call.
    bool letAudioSendAFew()
    {
        const auto from = checked.load();
        return waitUntil([&] { return checked.load() >= from + 3; });
    }

    void runAudio()
    {
        while (!finished.load())
        {
            const auto round = currentRound.load();
            // Stored before the message is handled: once the message thread sees it, this thread
            // is done with the previous round's message.
            roundSeen = round;
            if (round < 0)
                continue;
            const bool mustTrigger = learnedRound.load() == round && !map.isLearning();
            int action = -1;
            const bool triggered = map.handleMessage(messages[(size_t)round], action);
            if (mustTrigger)
            {
                if (!triggered || action != targetOf(round))
                    ++missed;
                ++checked;
            }
            if (const auto longest = maxPauseMicros.load(); longest > 0)
            {
                // Busy, as a sleep would be far longer than asked.
                const auto pause = std::chrono::microseconds(++pauses * 7 % longest);
                const auto until = std::chrono::steady_clock::now() + pause;
                while (std::chrono::steady_clock::now() < until)
                {
                }
            }
        }
    }

    fixtures::TempFolder folder;
    const juce::File file = folder.file("midi.map");
    MidiLearnMap map{file};
    std::vector<juce::MidiMessage> messages;
    std::atomic<int> currentRound{-1}, roundSeen{-2}, learnedRound{-1};
    std::atomic<long> checked{0}, missed{0};
    std::atomic<bool> finished{false};
    // Between two messages, so that learning falls at varying points of the message thread's calls.
    std::atomic<int> maxPauseMicros{0};
    int pauses = 0; // audio thread only
    std::thread audioThread;
};

// The message thread does nothing between seeing the key learned and switching learn mode off, so
// the first messages after that meet a table that does not hold the key yet.
TEST_F(MidiLearnConcurrencyRounds, LearnedKeyTriggersFromTheNextMessageOn)
{
    for (int round = 0; round < numRounds; ++round)
    {
        ASSERT_TRUE(startRound(round));
        arm(round);
        ASSERT_TRUE(waitUntil([&] { return map.getLearnTarget() < 0; })) << "round " << round;
        expectTriggersFrom(round);
        map.setLearning(false);
        ASSERT_TRUE(letAudioSendAFew());
        EXPECT_EQ(map.getMessageKey(targetOf(round)), MidiLearnMap::keyForMessage(messages[(size_t)round]));
    }
    EXPECT_EQ(missed.load(), 0) << "of " << checked.load();
}

// The message thread saves and folds without pause while the audio thread learns: a key learned
// in the middle of a save must still reach midi.map when learn mode ends.
TEST_F(MidiLearnConcurrencyRounds, KeyLearnedWhileTheMessageThreadSavesEndsInMidiMap)
{
    maxPauseMicros = 300;
    int lostKeys = 0;
    for (int round = 0; round < numRounds; ++round)
    {
        ASSERT_TRUE(startRound(round));
        arm(round);
        const auto target = targetOf(round);
        ASSERT_TRUE(waitUntil(
            [&]
            {
                map.save();
                map.update();
                map.getMessageKey(target);
                return map.getLearnTarget() < 0;
            }))
            << "round " << round;
        expectTriggersFrom(round);
        map.setLearning(false);

        const auto xml = juce::XmlDocument::parse(file);
        ASSERT_NE(xml, nullptr);
        if (xml->getStringAttribute("midi-" + juce::String(target)) !=
            MidiLearnMap::keyForMessage(messages[(size_t)round]))
            ++lostKeys;
        ASSERT_TRUE(letAudioSendAFew());
    }
    EXPECT_EQ(lostKeys, 0);
    EXPECT_EQ(missed.load(), 0) << "of " << checked.load();
}
