// Proof that the audio thread of a real-time run allocates nothing, frees nothing, touches no file
// and takes no lock that can block: a scripted session with an audio thread that calls processBlock
// without pause (counting its own calls around each call) while this thread, standing in for the
// message thread and the editor, does what a user does during playback.
#include "ThreadCallCounter.h"

#include "common/PluginFolder.h"
#include "plugin/ReelboxProcessor.h"
#include "support/AudioFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <iostream>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

// Printed with a failure, so that it says which calls were made.
std::ostream& operator<<(std::ostream& os, const ThreadCalls& c)
{
    return os << "malloc " << c.mallocs << ", free " << c.frees << ", new " << c.news << ", delete "
              << c.deletes << ", open " << c.opens << ", read " << c.reads << ", write " << c.writes
              << ", close " << c.closes << ", stat " << c.stats << ", seek " << c.seeks << ", mutex lock "
              << c.mutexLocks << ", mutex trylock " << c.mutexTries << ", wait/sleep " << c.waits
              << ", yield " << c.yields;
}

namespace
{
constexpr double hostRate = 44100.0;
constexpr int blockSize = 256;

// Each track's samples lie in a band of 0.2 (left positive, right negative), so a block tells which
// track it came from even after resampling.
float levelOf(int track, juce::int64 index)
{
    return 0.2f * (float)track + 0.05f + 0.1f * (float)(index % 1000) / 1000.0f;
}

void* volatile sink = nullptr;

int trackOf(float sample)
{
    return sample <= 0.0f ? -1 : (int)std::floor(sample / 0.2f);
}

// An audio thread that renders block after block until stopped, with the script's MIDI messages,
// and keeps what a test needs to know about what it played.
class AudioThread
{
public:
    // `channels`: 2 for the main output alone, 4 with the preview output.
    explicit AudioThread(ReelboxProcessor& processorToDrive, int channels = 2)
        : processor(processorToDrive)
        , numChannels(channels)
    {
        for (auto& count : heardTracks)
            count = 0;
        thread = std::thread([this] { run(); });
    }

    ~AudioThread() { stop(); }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    // Queues one MIDI message (three bytes) for the next block.
    void sendMidi(juce::uint8 status, juce::uint8 data1, juce::uint8 data2)
    {
        pendingMidi = (status << 16) | (data1 << 8) | data2;
        waitBlocks(2);
    }

    void waitBlocks(int count)
    {
        const auto target = blocks.load() + count;
        while (blocks.load() < target && running.load())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }

    bool waitFor(const std::function<bool()>& condition, int timeoutMs = 10000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            waitBlocks(1);
        }
        return true;
    }

    ThreadCalls totals() const
    {
        const std::lock_guard<std::mutex> lock(totalsLock);
        return counted;
    }

    int timesHeard(int track) const { return heardTracks[(size_t)track].load(); }
    // The track the preview output (channels 3-4) carried at the end of the last block, or -1.
    int lastPreviewedTrack() const { return previewTrack.load(); }
    int lastHeardTrack() const { return lastTrack.load(); }
    long audibleBlocks() const { return audible.load(); }
    long blockCount() const { return blocks.load(); }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer(numChannels, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize(64);
        while (running.load())
        {
            midi.clear();
            if (const auto message = pendingMidi.exchange(-1); message >= 0)
                midi.addEvent(
                    juce::MidiMessage((message >> 16) & 0xff, (message >> 8) & 0xff, message & 0xff), 0);
            buffer.clear();

            ThreadCalls calls;
            {
                const ThreadCallCounter counter;
                processor.processBlock(buffer, midi);
                calls = counter.get();
            }

            add(calls);
            const auto track = trackOf(buffer.getSample(0, blockSize - 1));
            if (track >= 0 && track < (int)heardTracks.size())
            {
                ++heardTracks[(size_t)track];
                lastTrack = track;
                ++audible;
            }
            if (numChannels >= 4)
                previewTrack = trackOf(buffer.getSample(2, blockSize - 1));
            ++blocks;
            // Faster than real time, but slow enough for the loader to keep its read-ahead.
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }

    void add(const ThreadCalls& calls)
    {
        const std::lock_guard<std::mutex> lock(totalsLock);
        counted.mallocs += calls.mallocs;
        counted.frees += calls.frees;
        counted.news += calls.news;
        counted.deletes += calls.deletes;
        counted.opens += calls.opens;
        counted.reads += calls.reads;
        counted.writes += calls.writes;
        counted.closes += calls.closes;
        counted.stats += calls.stats;
        counted.seeks += calls.seeks;
        counted.mutexLocks += calls.mutexLocks;
        counted.mutexTries += calls.mutexTries;
        counted.waits += calls.waits;
        counted.yields += calls.yields;
    }

    ReelboxProcessor& processor;
    const int numChannels;
    std::atomic<int> previewTrack{-1};
    std::atomic<bool> running{true};
    std::atomic<long> blocks{0};
    std::atomic<long> audible{0};
    std::atomic<int> pendingMidi{-1};
    std::atomic<int> lastTrack{-1};
    std::array<std::atomic<int>, 8> heardTracks;
    mutable std::mutex totalsLock;
    ThreadCalls counted;
    std::thread thread;
};

class RealtimeSafety : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!ThreadCallCounter::isAvailable())
            GTEST_SKIP() << "the call counter needs the C library's own allocator";
        PluginFolder::getMidiMapFile().deleteFile();
        PluginFolder::getSettingsStoreFile().deleteFile();
    }

    juce::File writeTrack(int track, double rate, double seconds)
    {
        const auto file = temp.file("track" + juce::String(track) + ".wav");
        EXPECT_TRUE(fixtures::writeAudioFile(
            file, rate, 2, (juce::int64)(rate * seconds),
            [track](int channel, juce::int64 index)
            { return (channel == 0 ? 1.0f : -1.0f) * levelOf(track, index); },
            24));
        return file;
    }

    fixtures::TempFolder temp;
};

// Each kind apart, so that a failure names what the audio thread did.
void expectNoForbiddenCall(const ThreadCalls& totals)
{
    EXPECT_EQ(totals.mallocs, 0) << totals;
    EXPECT_EQ(totals.frees, 0) << totals;
    EXPECT_EQ(totals.news, 0) << totals;
    EXPECT_EQ(totals.deletes, 0) << totals;
    EXPECT_EQ(totals.fileCalls(), 0) << totals;
    EXPECT_EQ(totals.mutexLocks, 0) << totals;
    EXPECT_EQ(totals.mutexTries, 0) << totals;
    EXPECT_EQ(totals.waits, 0) << totals;
    EXPECT_EQ(totals.yields, 0) << totals;
}
} // namespace

// The counter must see what it claims to count, or a zero below would prove nothing.
TEST_F(RealtimeSafety, CounterSeesEveryKindOfCall)
{
    const auto file = writeTrack(0, hostRate, 0.01);
    std::mutex mutex;
    ThreadCalls calls;
    {
        const ThreadCallCounter counter;
        // Through a volatile, so that the compiler cannot leave the pairs out.
        sink = std::malloc(100);
        std::free(sink);
        sink = new int(3);
        delete static_cast<int*>(sink);
        {
            juce::FileInputStream stream(file);
            char bytes[16];
            stream.read(bytes, (int)sizeof(bytes));
        }
        const bool exists = file.existsAsFile();
        EXPECT_TRUE(exists);
        mutex.lock();
        mutex.unlock();
        const juce::CriticalSection section;
        section.enter();
        section.exit();
        juce::Thread::sleep(1);
        calls = counter.get();
    }
    EXPECT_GE(calls.mallocs, 1) << calls;
    EXPECT_GE(calls.frees, 1) << calls;
    EXPECT_GE(calls.news, 1) << calls;
    EXPECT_GE(calls.deletes, 1) << calls;
    EXPECT_GE(calls.opens, 1) << calls;
    EXPECT_GE(calls.reads, 1) << calls;
    EXPECT_GE(calls.closes, 1) << calls;
    EXPECT_GE(calls.stats, 1) << calls;
    EXPECT_GE(calls.mutexLocks, 2) << calls;
    EXPECT_GE(calls.waits, 1) << calls;

    // Another thread's calls are not counted here.
    ThreadCalls here;
    {
        const ThreadCallCounter counter;
        std::thread(
            []
            {
                for (int i = 0; i < 1000; ++i)
                    std::free(std::malloc(10));
            })
            .join();
        here = counter.get();
    }
    EXPECT_LT(here.mallocs, 100) << here;
}

// The MIDI map on its own, with the message thread replacing its table without pause and arming
// learn rounds: matching and learning make no forbidden call either, whichever table they meet.
TEST_F(RealtimeSafety, MidiMapMatchesAndLearnsWithoutForbiddenCalls)
{
    MidiLearnMap map(temp.file("midi.map"));
    map.setMessageKey(TogglePlay, "90 3c 64");
    const juce::MidiMessage messages[] = {juce::MidiMessage::noteOn(1, 60, (juce::uint8)100),
                                          juce::MidiMessage::controllerEvent(1, 20, 127)};

    std::atomic<bool> finished{false};
    std::atomic<long> triggered{0};
    ThreadCalls calls;
    std::thread audioThread(
        [&]
        {
            const ThreadCallCounter counter;
            for (long i = 0; !finished.load(); ++i)
            {
                int action = -1;
                if (map.handleMessage(messages[i % 2], action))
                    ++triggered;
            }
            calls = counter.get();
        });

    int roundsLearned = 0;
    for (int round = 0; round < 2000; ++round)
    {
        map.setMessageKey(NextTrack, round % 2 == 0 ? "b0 10 7f" : "f8");
        map.update();
        if (round % 20 != 0)
            continue;
        map.setLearning(true);
        map.learn(ToggleLoop);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (map.getLearnTarget() >= 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        roundsLearned += map.getLearnTarget() < 0 ? 1 : 0;
        map.setLearning(false);
    }
    finished = true;
    audioThread.join();

    EXPECT_EQ(roundsLearned, 100);
    EXPECT_GT(triggered.load(), 0);
    EXPECT_EQ(calls.total(), 0) << calls;
}

// A host's play head: answers from its own fields, as JUCE's wrappers answer from the host's block.
class SwitchablePlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying(playing.load());
        return info;
    }

    std::atomic<bool> playing{true};
};

class ScriptedSession : public RealtimeSafety, public ::testing::WithParamInterface<bool>
{
};

// The same session as a bounce would run it is the control: there the engine opens, reads and locks
// on the calling thread, and the counter must show it.
TEST_P(ScriptedSession, AudioThreadMakesNoForbiddenCallInARealtimeRun)
{
    const bool realtime = GetParam();
    const auto track0 = writeTrack(0, hostRate, 0.4);
    const auto track1 = writeTrack(1, hostRate, 0.4);
    const auto track2 = writeTrack(2, hostRate, 0.6);
    const auto track3 = writeTrack(3, 48000.0, 0.5); // resampled
    const auto track4 = writeTrack(4, 22050.0, 0.5); // resampled the other way

    ReelboxProcessor processor;
    processor.setRateAndBufferSizeDetails(hostRate, blockSize);
    processor.setNonRealtime(!realtime);
    processor.prepareToPlay(hostRate, blockSize);
    ASSERT_EQ(processor.isRealtimeRun(), realtime);
    processor.setParameterValue(ReelboxProcessor::delayParameterIndex, 0.05f);
    processor.midiMap.setMessageKey(NextTrack, "b0 10 7f");
    processor.midiMap.setMessageKey(PreviousTrack, "b0 11 7f");
    processor.midiMap.setMessageKey(TogglePlay, "90 3c 64");

    processor.addFile(track0);
    processor.addFile(track1);
    processor.addFile(track2);
    processor.getEntry(1)->setCue(0.1f);
    SwitchablePlayHead playHead;
    processor.setPlayHead(&playHead);

    AudioThread audio(processor);
    auto isCurrent = [&processor](int index)
    { return processor.getEngine().getTransport().currentIndex.load() == index; };

    // Play (from MIDI), and let the playlist advance by itself across three tracks.
    audio.sendMidi(0x90, 0x3c, 0x64);
    ASSERT_FALSE(processor.stopped.load());
    ASSERT_TRUE(audio.waitFor([&] { return isCurrent(2) && audio.lastHeardTrack() == 2; }));
    EXPECT_GT(audio.timesHeard(0), 0);
    EXPECT_GT(audio.timesHeard(1), 0);

    // A-B loop on the third track: the position stays inside the loop.
    auto* third = processor.getEntry(2);
    third->setLoopStart(0.1f);
    third->setLoopEnd(0.2f);
    processor.looping = true;
    audio.waitBlocks(60);
    for (int i = 0; i < 20; ++i)
    {
        audio.waitBlocks(1);
        EXPECT_LT(third->getPosition(), 0.22f);
        EXPECT_EQ(processor.getEngine().getTransport().currentIndex.load(), 2);
    }

    // CUE jump, VOL moves.
    third->setCue(0.15f);
    processor.getEngine().performAction(JumpToCue, third);
    for (const float gain : {0.5f, 0.0f, 1.0f, 0.25f, 1.0f})
    {
        processor.outputGain = gain;
        audio.waitBlocks(3);
    }
    processor.looping = false;

    // Previous and next from the message thread, then from MIDI.
    processor.selectTrack(processor.getEngine().getTransport().currentIndex.load() - 1);
    ASSERT_TRUE(audio.waitFor([&] { return audio.lastHeardTrack() == 1; }));
    processor.selectTrack(processor.getEngine().getTransport().currentIndex.load() + 1);
    ASSERT_TRUE(audio.waitFor([&] { return audio.lastHeardTrack() == 2; }));
    audio.sendMidi(0xb0, 0x11, 0x7f);
    ASSERT_TRUE(audio.waitFor([&] { return isCurrent(1) && audio.lastHeardTrack() == 1; }));
    audio.sendMidi(0xb0, 0x10, 0x7f);
    ASSERT_TRUE(audio.waitFor([&] { return isCurrent(2) && audio.lastHeardTrack() == 2; }));

    // Entries added and removed while playing: two at other rates with a missing file between them
    // (auto-advance moves over it), then the first two removed (which moves the playing entry's
    // index), one selected and played, one added and cleared away.
    processor.addFile(track3);
    processor.addFile(track4.getSiblingFile("never written.wav"));
    processor.addFile(track4);
    processor.removeEntry(0);
    processor.removeEntry(0);
    EXPECT_EQ(processor.getCurrentIndex(), 0);
    processor.selectTrack(1);
    ASSERT_TRUE(audio.waitFor([&] { return audio.lastHeardTrack() == 3; }));
    ASSERT_TRUE(audio.waitFor([&] { return audio.lastHeardTrack() == 4; }))
        << "auto-advance over the missing file to 22.05 kHz";
    EXPECT_EQ(processor.getCurrentIndex(), 3);
    processor.addFile(track0);
    processor.removeEntry(processor.getNumEntries() - 1);

    // Learn mode: a new message is learned for ToggleLoop on the audio thread, then used.
    processor.midiMap.setLearning(true);
    processor.midiMap.learn(ToggleLoop);
    audio.sendMidi(0xb0, 0x14, 0x7f);
    processor.midiMap.setLearning(false);
    EXPECT_EQ(processor.midiMap.getMessageKey(ToggleLoop), "b0 14 7f");
    const bool loopingBefore = processor.looping.load();
    audio.sendMidi(0xb0, 0x14, 0x7f);
    EXPECT_NE(processor.looping.load(), loopingBefore);

    // Clearing the playlist while playing, and starting again.
    processor.clearPlaylist();
    audio.waitBlocks(5);
    processor.addFile(track1);
    processor.selectTrack(0);
    processor.stopped = false;
    ASSERT_TRUE(audio.waitFor([&] { return audio.lastHeardTrack() == 1; }));

    // HOST: the play head is asked in every block; the host stopping pauses, starting plays.
    processor.followHost = true;
    audio.waitBlocks(2);
    playHead.playing = false;
    ASSERT_TRUE(audio.waitFor([&] { return processor.stopped.load(); }));
    playHead.playing = true;
    ASSERT_TRUE(audio.waitFor([&] { return !processor.stopped.load(); }));

    // The project restored during playback (as on a host's undo): the list is replaced in one
    // publish and the player stops; started again, it plays the restored list.
    juce::MemoryBlock state;
    processor.addFile(track2);
    processor.getStateInformation(state);
    processor.clearPlaylist();
    processor.addFile(track0);
    processor.stopped = false;
    processor.setStateInformation(state.getData(), (int)state.getSize());
    ASSERT_TRUE(processor.getEngine().waitForRestore());
    ASSERT_EQ(processor.getNumEntries(), 2);
    processor.selectTrack(1);
    processor.stopped = false;
    ASSERT_TRUE(audio.waitFor([&] { return audio.lastHeardTrack() == 2; }));

    audio.stop();
    const auto totals = audio.totals();
    const auto streaming = processor.getEngine().getStreamingStatistics();
    std::cout << (realtime ? "real-time" : "non-real-time") << " audio thread, " << audio.blockCount()
              << " blocks (" << audio.audibleBlocks() << " audible): " << totals << "\n"
              << "loader: " << streaming.blocksDecoded << " blocks decoded, " << streaming.missingFrames
              << " input frames played as silence while not yet decoded\n";
    RecordProperty("audioBlocks", (int)audio.blockCount());
    RecordProperty("forbiddenCalls", (int)totals.total());

    EXPECT_GT(audio.audibleBlocks(), 200);
    if (!realtime)
    {
        // What it opens and reads itself depends on how far the loader got; it always locks, closes
        // the file of a track it leaves and frees that track's memory.
        EXPECT_GT(totals.fileCalls(), 0) << totals;
        EXPECT_GT(totals.mutexLocks, 0) << totals;
        EXPECT_GT(totals.deletes + totals.frees, 0) << totals;
        return;
    }
    expectNoForbiddenCall(totals);
}

INSTANTIATE_TEST_SUITE_P(RunKinds, ScriptedSession, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info)
                         { return info.param ? "Realtime" : "NonRealtime"; });

// The preview output while the main output plays: started on the playing file at another place,
// moved by clicks, switched to other files (one at another rate, resampled by the loader), stopped
// and started from MIDI, its volume moved: the audio thread still only reads what the loader made.
TEST_F(RealtimeSafety, APreviewPlayingMovingAndSwitchingFilesMakesNoForbiddenCall)
{
    const auto track0 = writeTrack(0, hostRate, 3.0);
    const auto track1 = writeTrack(1, hostRate, 3.0);
    const auto track2 = writeTrack(2, 48000.0, 3.0);

    ReelboxProcessor processor;
    processor.setRateAndBufferSizeDetails(hostRate, blockSize);
    processor.setNonRealtime(false);
    processor.prepareToPlay(hostRate, blockSize);
    ASSERT_TRUE(processor.isRealtimeRun());
    processor.midiMap.setMessageKey(TogglePreview, "b0 30 7f");
    processor.addFile(track0);
    processor.addFile(track1);
    processor.addFile(track2);
    auto& engine = processor.getEngine();
    engine.togglePlay();

    AudioThread audio(processor, 4);
    ASSERT_TRUE(audio.waitFor([&] { return audio.lastHeardTrack() == 0; }));
    // The playing file itself, further on.
    engine.startPreview(*processor.getEntry(0), 1.5f);
    ASSERT_TRUE(audio.waitFor([&] { return audio.lastPreviewedTrack() == 0; }));
    for (const float seconds : {0.2f, 2.5f, 1.0f, 0.0f})
    {
        engine.movePreview(seconds);
        audio.waitBlocks(10);
    }
    for (const int entry : {1, 2, 1})
    {
        engine.startPreview(*processor.getEntry(entry), 0.3f);
        ASSERT_TRUE(audio.waitFor([&] { return audio.lastPreviewedTrack() == entry; }));
        engine.getPreview().gain = entry == 2 ? 0.5f : 1.0f;
        audio.waitBlocks(20);
    }
    engine.getPreview().selectedEntryId = processor.getEntry(2)->getEntryId();
    audio.sendMidi(0xb0, 0x30, 0x7f); // stops
    ASSERT_TRUE(audio.waitFor([&] { return audio.lastPreviewedTrack() < 0; }));
    audio.sendMidi(0xb0, 0x30, 0x7f); // the selected row
    ASSERT_TRUE(audio.waitFor([&] { return audio.lastPreviewedTrack() == 2; }));
    engine.stopPreview();
    ASSERT_TRUE(audio.waitFor([&] { return audio.lastPreviewedTrack() < 0; }));
    EXPECT_EQ(audio.lastHeardTrack(), 0) << "the main output plays on";

    audio.stop();
    const auto totals = audio.totals();
    std::cout << "with a preview, " << audio.blockCount() << " blocks: " << totals << "\n";
    expectNoForbiddenCall(totals);
}

// Timeline mode with the host locating every few blocks, into every track, a gap and back: the
// audio thread plays what the loader prepared, and waits for nothing.
TEST_F(RealtimeSafety, TimelineLocatesEveryFewBlocksMakeNoForbiddenCall)
{
    // A host's play head that moves on a block per call, and jumps where the test puts it.
    class LocatingHost : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying(true);
            info.setTimeInSamples(next.fetch_add(blockSize));
            return info;
        }
        mutable std::atomic<juce::int64> next{0};
    } host;

    ReelboxProcessor processor;
    processor.setRateAndBufferSizeDetails(hostRate, blockSize);
    processor.setNonRealtime(false);
    processor.prepareToPlay(hostRate, blockSize);
    ASSERT_TRUE(processor.isRealtimeRun());
    processor.setPlayHead(&host);
    processor.setParameterValue(ReelboxProcessor::delayParameterIndex, 0.0f);
    for (int track = 0; track < 3; ++track)
        processor.addFile(writeTrack(track, track == 2 ? 48000.0 : hostRate, 2.0));
    auto& transport = processor.getEngine().getTransport();
    transport.followHost = true;
    transport.followTimeline = true;

    AudioThread audio(processor);
    ASSERT_TRUE(audio.waitFor([&] { return audio.lastHeardTrack() == 0; }));
    // Two seconds a track and no gap: the tracks start at 0, 2 and 4 s.
    const double places[] = {4.5, 0.3, 2.7, 1.9, 5.2, 0.0, 3.3, 7.0, 2.1, 4.9};
    for (int round = 0; round < 5; ++round)
        for (const auto seconds : places)
        {
            host.next = (juce::int64)(seconds * hostRate);
            audio.waitBlocks(4);
        }
    // The last locate lands in the third track: it is heard once the loader has it.
    host.next = (juce::int64)(4.5 * hostRate);
    EXPECT_TRUE(audio.waitFor([&] { return audio.lastHeardTrack() == 2; }));

    audio.stop();
    const auto totals = audio.totals();
    std::cout << "timeline locates, " << audio.blockCount() << " blocks: " << totals << "\n";
    expectNoForbiddenCall(totals);
}

// High and Very high quality: the audio thread only copies the runs that the loader made with
// libsoxr. Loop jumps, CUE presses, drags to places nobody foresaw (the loader must make a run there
// while the audio thread waits) and track changes, with tracks converted up and down.
class ResampledSession : public RealtimeSafety, public ::testing::WithParamInterface<ResamplingQuality>
{
};

TEST_P(ResampledSession, AudioThreadOnlyCopiesWhatTheLoaderMade)
{
    const auto track0 = writeTrack(0, 48000.0, 1.5);
    const auto track1 = writeTrack(1, 22050.0, 1.5);
    const auto track2 = writeTrack(2, 96000.0, 1.0);

    ReelboxProcessor processor;
    processor.getEngine().setResamplingQuality(GetParam());
    processor.setRateAndBufferSizeDetails(hostRate, blockSize);
    processor.setNonRealtime(false);
    processor.prepareToPlay(hostRate, blockSize);
    ASSERT_TRUE(processor.isRealtimeRun());
    processor.setParameterValue(ReelboxProcessor::delayParameterIndex, 0.05f);
    processor.addFile(track0);
    processor.addFile(track1);
    processor.addFile(track2);
    auto* first = processor.getEntry(0);
    first->setCue(0.2f);
    first->setLoopStart(0.3f);
    first->setLoopEnd(0.5f);
    processor.looping = true;

    AudioThread audio(processor);
    processor.stopped = false;
    ASSERT_TRUE(audio.waitFor([&] { return audio.lastHeardTrack() == 0; }));
    audio.waitBlocks(200); // about six loop passes at this pace
    for (const float seconds : {1.1f, 0.05f, 1.37f, 0.8f, 0.25f})
    {
        processor.setEntryPosition(first, seconds);
        audio.waitBlocks(20);
        processor.getEngine().performAction(JumpToCue, first);
        audio.waitBlocks(20);
    }
    EXPECT_EQ(processor.getEngine().getTransport().currentIndex.load(), 0);
    EXPECT_LT(first->getPosition(), 0.52f);

    processor.looping = false;
    ASSERT_TRUE(audio.waitFor([&] { return audio.lastHeardTrack() == 1; })) << "auto-advance to 22.05 kHz";
    processor.selectTrack(2);
    ASSERT_TRUE(audio.waitFor([&] { return audio.lastHeardTrack() == 2; }));
    processor.selectTrack(0);
    ASSERT_TRUE(audio.waitFor([&] { return audio.lastHeardTrack() == 0; }));

    audio.stop();
    const auto totals = audio.totals();
    const auto streaming = processor.getEngine().getStreamingStatistics();
    std::cout << toText(GetParam()) << ": " << audio.blockCount() << " blocks (" << audio.audibleBlocks()
              << " audible): " << totals << "\nloader: " << streaming.blocksDecoded << " blocks made, "
              << streaming.missingFrames << " frames played as silence while not yet made\n";
    EXPECT_GT(audio.audibleBlocks(), 300);
    EXPECT_EQ(totals.total(), 0) << totals;
}

INSTANTIATE_TEST_SUITE_P(Qualities, ResampledSession,
                         ::testing::Values(ResamplingQuality::high, ResamplingQuality::veryHigh),
                         [](const ::testing::TestParamInfo<ResamplingQuality>& info)
                         { return info.param == ResamplingQuality::high ? "High" : "VeryHigh"; });

// The show features on the same audio thread: crossfades (two voices), file fades, a loudness
// gain, and the ramps of pause, resume, drags, CUE, loop seams and track changes in the middle of a
// crossfade, with the entries of both voices removed while they sound.
TEST_P(ScriptedSession, RampsFadesAndCrossfadesMakeNoForbiddenCallInARealtimeRun)
{
    const bool realtime = GetParam();
    std::vector<juce::File> tracks;
    for (int t = 0; t < 4; ++t)
        tracks.push_back(writeTrack(t, t == 3 ? 48000.0 : hostRate, 0.6));

    ReelboxProcessor processor;
    processor.setRateAndBufferSizeDetails(hostRate, blockSize);
    processor.setNonRealtime(!realtime);
    processor.prepareToPlay(hostRate, blockSize);
    ASSERT_EQ(processor.isRealtimeRun(), realtime);
    processor.setCrossfadeSeconds(0.2f);
    processor.setLoudnessTarget(true, -16.0f);
    for (const auto& file : tracks)
    {
        processor.addFile(file);
        auto* entry = processor.getEntry(processor.getNumEntries() - 1);
        entry->setFadeIn(0.05f);
        entry->setFadeOut(0.05f);
        // Half a decibel down: every voice has a gain to apply, and the tracks keep their bands.
        entry->setLoudness(-15.5f, -20.0f);
    }

    AudioThread audio(processor);
    auto isCurrent = [&processor](int index)
    { return processor.getEngine().getTransport().currentIndex.load() == index; };
    auto crossfadeInto = [&](int index) { return audio.waitFor([&] { return isCurrent(index); }); };

    // Crossfades from track to track by themselves.
    processor.getEngine().togglePlay();
    ASSERT_TRUE(crossfadeInto(1));
    ASSERT_TRUE(crossfadeInto(2));
    ASSERT_TRUE(audio.waitFor([&] { return audio.lastHeardTrack() == 2; }));

    // Pause and resume, drags and CUE while it sounds.
    for (int i = 0; i < 3; ++i)
    {
        processor.getEngine().togglePlay();
        audio.waitBlocks(3);
        processor.getEngine().togglePlay();
        audio.waitBlocks(3);
    }
    processor.setEntryPosition(processor.getEntry(2), 0.05f);
    audio.waitBlocks(2);
    processor.getEngine().performAction(JumpToCue, processor.getEntry(2));
    audio.waitBlocks(2);

    // Loop seams.
    processor.getEntry(2)->setLoopStart(0.1f);
    processor.getEntry(2)->setLoopEnd(0.15f);
    processor.looping = true;
    audio.waitBlocks(60);
    processor.looping = false;

    // Into the crossfade to track 3 (resampled), and next chosen in its middle.
    ASSERT_TRUE(crossfadeInto(3));
    processor.selectTrack(0);
    ASSERT_TRUE(audio.waitFor([&] { return audio.lastHeardTrack() == 0; }));

    // In the next crossfade, the outgoing entry removed; in the one after, the incoming one.
    ASSERT_TRUE(crossfadeInto(1));
    processor.removeEntry(0);
    ASSERT_TRUE(crossfadeInto(1));
    processor.removeEntry(1);
    audio.waitBlocks(40);
    // A crossfade into a track the loader cannot open: it ends in silence.
    processor.addFile(temp.file("missing.wav"));
    audio.waitBlocks(200);

    audio.stop();
    const auto totals = audio.totals();
    std::cout << (realtime ? "real-time" : "non-real-time") << " audio thread with crossfades, "
              << audio.blockCount() << " blocks (" << audio.audibleBlocks() << " audible): " << totals
              << "\n";
    EXPECT_GT(audio.audibleBlocks(), 100);
    if (!realtime)
    {
        EXPECT_GT(totals.fileCalls(), 0) << totals;
        return;
    }
    expectNoForbiddenCall(totals);
}

// Show control on the same audio thread: a segue into the next track, a stop mark that stops and
// cues the next track, a gap below 0 that overlaps two tracks, FADE (and a second press that stops
// at once), presses of GO by MIDI bounced within the guard's window, marks toggled and hot cues
// jumped to by MIDI while the track plays.
TEST_P(ScriptedSession, StopMarksFadesAndBouncedPressesMakeNoForbiddenCallInARealtimeRun)
{
    const bool realtime = GetParam();
    ReelboxProcessor processor;
    processor.setRateAndBufferSizeDetails(hostRate, blockSize);
    processor.setNonRealtime(!realtime);
    processor.prepareToPlay(hostRate, blockSize);
    for (int t = 0; t < 4; ++t)
        processor.addFile(writeTrack(t, t == 3 ? 48000.0 : hostRate, 0.6));
    processor.getEntry(0)->setSegue(0.4f);
    processor.getEntry(1)->setStopMark(true);
    processor.getEntry(2)->setHotCue(1, 0.1f);
    processor.getEngine().getGapSeconds() = -0.1f;
    processor.getEngine().getShowSettings().fadeToStopSeconds = 0.2f;
    processor.midiMap.setMessageKey(NextTrack, "b0 10 7f");
    processor.midiMap.setMessageKey(TogglePlay, "90 3c 64");
    processor.midiMap.setMessageKey(FadeOutAndStop, "b0 12 7f");
    processor.midiMap.setMessageKey(ToggleStopMark, "b0 13 7f");
    processor.midiMap.setMessageKey(JumpToHotCue1, "b0 14 7f");

    AudioThread audio(processor);
    auto& transport = processor.getEngine().getTransport();
    // Track 0 segues into track 1, which stops at its mark with track 2 cued.
    processor.getEngine().togglePlay();
    ASSERT_TRUE(
        audio.waitFor([&] { return transport.stopped.load() && transport.currentIndex.load() == 2; }));

    // GO by MIDI, bounced: one press.
    audio.sendMidi(0x90, 0x3c, 0x64);
    audio.waitBlocks(2);
    audio.sendMidi(0x90, 0x3c, 0x64);
    audio.waitBlocks(4);
    ASSERT_FALSE(transport.stopped.load()) << "the bounce was ignored";
    // Hot cue 1 of the playing track, twice.
    audio.sendMidi(0xb0, 0x14, 0x7f);
    audio.waitBlocks(4);
    audio.sendMidi(0xb0, 0x14, 0x7f);
    audio.waitBlocks(4);
    // A mark toggled by MIDI on the playing track, and off again.
    audio.sendMidi(0xb0, 0x13, 0x7f);
    audio.waitBlocks(3);
    audio.sendMidi(0xb0, 0x13, 0x7f);
    audio.waitBlocks(3);
    // FADE by MIDI, then a second press during the fade.
    audio.sendMidi(0xb0, 0x12, 0x7f);
    audio.waitBlocks(10);
    audio.sendMidi(0xb0, 0x12, 0x7f);
    ASSERT_TRUE(audio.waitFor([&] { return transport.stopped.load(); }));
    // FADE from the editor on the next track, to its end.
    processor.getEngine().togglePlay();
    audio.waitBlocks(10);
    processor.getEngine().fadeOutAndStop();
    ASSERT_TRUE(audio.waitFor([&] { return transport.stopped.load(); }));
    audio.waitBlocks(20);

    audio.stop();
    const auto totals = audio.totals();
    std::cout << (realtime ? "real-time" : "non-real-time") << " audio thread with show control, "
              << audio.blockCount() << " blocks (" << audio.audibleBlocks() << " audible): " << totals
              << "\n";
    EXPECT_GT(audio.audibleBlocks(), 20);
    if (!realtime)
    {
        EXPECT_GT(totals.fileCalls(), 0) << totals;
        return;
    }
    expectNoForbiddenCall(totals);
}
