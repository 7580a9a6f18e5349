// A flood of malformed OSC packets while a real-time session plays: the OSC thread counts every one
// and the instance still answers the next good message, while the audio thread, which OSC never
// touches, makes no forbidden call (see RealtimeSafetyTest for the counter).
#include "ThreadCallCounter.h"

#include "common/PluginFolder.h"
#include "plugin/ReelboxProcessor.h"
#include "support/AudioFixtures.h"
#include "support/OscTestTools.h"

#include <gtest/gtest.h>

#include <lo/lo.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace
{
constexpr double hostRate = 44100.0;
constexpr int blockSize = 256;
constexpr int floodSize = 100000;

// Renders block after block, counting the forbidden calls it makes, until destroyed.
class CountingAudioThread
{
public:
    explicit CountingAudioThread(ReelboxProcessor& processorToDrive)
        : processor(processorToDrive)
        , thread([this] { run(); })
    {
    }

    ~CountingAudioThread()
    {
        running = false;
        thread.join();
    }

    long forbiddenCalls() const { return forbidden.load(); }
    long audibleBlocks() const { return audible.load(); }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer(2, blockSize);
        juce::MidiBuffer midi;
        while (running.load())
        {
            buffer.clear();
            {
                const ThreadCallCounter counter;
                processor.processBlock(buffer, midi);
                forbidden.fetch_add(counter.get().total());
            }
            if (buffer.getSample(0, blockSize - 1) != 0.0f)
                audible.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }

    ReelboxProcessor& processor;
    std::atomic<bool> running{true};
    std::atomic<long> forbidden{0};
    std::atomic<long> audible{0};
    std::thread thread;
};

// Datagrams that are no OSC message: noise, cut messages, addresses without type tags.
std::vector<std::vector<char>> malformedPackets()
{
    std::vector<std::vector<char>> packets;
    juce::Random random(20261214);
    for (int i = 0; i < 61; ++i)
    {
        std::vector<char> noise((size_t)random.nextInt({1, 200}));
        for (auto& byte : noise)
            byte = (char)random.nextInt(256);
        // Never the start of an address.
        noise[0] = (char)(noise[0] == '/' ? 0 : noise[0]);
        packets.push_back(noise);
    }
    const char cut[] = "/reelbox/goto\0\0\0,i\0\0\0\0";
    packets.emplace_back(cut, cut + 18);
    const char noTags[] = "/reelbox/play\0\0\0";
    packets.emplace_back(noTags, noTags + 16);
    const char badTag[] = "/reelbox/play\0\0\0,Q\0\0";
    packets.emplace_back(badTag, badTag + 20);
    return packets;
}

TEST(OscRealtime, AFloodOfMalformedPacketsLeavesTheInstanceResponsive)
{
    if (!ThreadCallCounter::isAvailable())
        GTEST_SKIP() << "the call counter needs the C library's own allocator";
    PluginFolder::getMidiMapFile().deleteFile();
    PluginFolder::getSettingsStoreFile().deleteFile();

    fixtures::TempFolder temp;
    const auto track = temp.file("long.wav");
    ASSERT_TRUE(fixtures::writeAudioFile(
        track, hostRate, 2, (juce::int64)(hostRate * 60.0),
        [](int channel, juce::int64) { return channel == 0 ? 0.25f : -0.25f; }, 16));

    ReelboxProcessor processor;
    processor.addFile(track);
    processor.setRateAndBufferSizeDetails(hostRate, blockSize);
    processor.prepareToPlay(hostRate, blockSize);
    OscSettings settings;
    settings.enabled = true;
    settings.port = 0;
    auto& remote = processor.getOscRemote();
    remote.setSettings(settings);
    ASSERT_TRUE(remote.isListening()) << remote.getStatus();
    const auto& counters = remote.getCounters();

    processor.stopped = false;
    CountingAudioThread audio(processor);
    ASSERT_TRUE(osctest::pumpMessagesUntil([&] { return audio.audibleBlocks() > 10; }));

    osctest::UdpSender sender(remote.getPort());
    const auto packets = malformedPackets();
    const auto audibleBefore = audio.audibleBlocks();
    // In batches that the socket's buffer holds, so that no datagram is lost before it is counted.
    for (int sent = 0; sent < floodSize;)
    {
        for (int i = 0; i < 64 && sent < floodSize; ++i, ++sent)
        {
            const auto& packet = packets[(size_t)sent % packets.size()];
            ASSERT_TRUE(sender.send(packet.data(), packet.size()));
        }
        ASSERT_TRUE(osctest::pumpMessagesUntil([&] { return counters.ignored() >= sent; }))
            << counters.ignored() << " of " << sent << " counted";
    }
    EXPECT_EQ(counters.malformed.load(), floodSize);
    EXPECT_EQ(counters.accepted.load(), 0);
    EXPECT_GT(audio.audibleBlocks(), audibleBefore) << "the audio thread stopped playing";

    // Still listening and carrying out what comes next.
    const auto loop = osctest::packet("/reelbox/loop");
    ASSERT_TRUE(sender.send(loop.data(), loop.size()));
    EXPECT_TRUE(osctest::pumpMessagesUntil([&] { return processor.looping.load(); }));
    EXPECT_EQ(audio.forbiddenCalls(), 0);
}
} // namespace
