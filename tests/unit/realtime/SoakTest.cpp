// A long session, hours of audio in a real-time run played as fast as the machine allows: two
// processors sharing one plug-in folder play on one audio thread while this thread, standing in for
// the message thread, edits both playlists every few simulated seconds. What a short test cannot
// show: memory that grows a little per edit, a forbidden call that happens once in thousands of
// blocks, a point lost when two instances merge their saves.
//
// REELBOX_SOAK_HOURS sets the simulated duration (default 24).
#include "LiveHeap.h"
#include "ThreadCallCounter.h"

#include "common/PluginFolder.h"
#include "plugin/ReelboxProcessor.h"
#include "streaming/AudioBlock.h"
#include "support/AudioFixtures.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr double hostRate = 48000.0;
constexpr int blockSize = 512;
constexpr float level = 0.25f;

// The loader keeps one second decoded at every place the engine may jump to by itself (cue, point
// A, the neighbours' cues) and three seconds ahead of the play position, and the audio thread wakes
// it when a track starts or the play position has used up part of the read-ahead. Played hundreds
// of times faster than real time, the audio thread would outrun it; so every half second of
// simulated audio it waits (outside the counted calls) until the loader of each processor has
// caught up. Half a second stays well within both margins, so a block played in an interval that no
// edit touched must never miss.
// A woken loader does its work within a fraction of one host block in real time; here a block takes
// microseconds of wall time, and a busy machine may hold the loader back for many of them. So after
// a block that woke it, the audio thread gives each loader the time a host's block would (it waits,
// uncounted, until the loader sleeps again). That hides no fault: what the loader had not prepared
// before the block is still missing in it.
constexpr double paceSeconds = 0.5;
// The message thread edits this often (simulated time); the audio thread never gets more than one
// edit ahead of it, so the edits are spread over the whole run whatever the machine's speed.
constexpr double editEverySeconds = 3.0;

long residentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// A memory reading at one checkpoint: what the process holds on the heap (exact, see LiveHeap),
// the part of it that is decoded audio, what glibc's statistics say is in use across its arenas
// (mallinfo2) and what the system counts as resident.
struct MemoryReading
{
    long long liveHeapBytes = -1;
    long long decodedAudioBytes = -1;
    long long mallinfoInUseBytes = -1;
    long residentKilobytes = -1;

    // Everything the program keeps apart from decoded audio.
    long long heldBytes() const { return liveHeapBytes - decodedAudioBytes; }
};

// The gate. Decoded audio is bounded by the loader's design (what it keeps decoded around the
// positions it is told of, plus at most BlockPool::maxFreeBlocks spare blocks) and varies between
// two readings of one same state: where the audio thread stopped for the reading decides how many
// blocks of read-ahead are held, and the recent traffic how many spare blocks wait in the pool (0 to
// 10 in one run, 64 KiB each). Everything else on the heap read the same at every checkpoint of a
// run within a few hundred bytes; a leak of any size once per edit adds at least 32 bytes (the
// smallest chunk) times the day's 28 800 edits, over 900 kB. So that part is held tight. The
// resident size also counts the free space glibc keeps in the arenas of the threads that allocate
// (loader, analyzer, restore and scan jobs) and the decoded audio: it is kept as a looser second
// figure, for a leak outside the heap (mapped memory, threads' stacks).
constexpr long long heldBytesLimit = 64 * 1024;
constexpr long residentLimitKilobytes = 4096;

// REELBOX_SOAK_LEAK_BYTES keeps that many bytes per edit, never freed: the way to show that the gate
// catches a real leak.
size_t injectedLeakBytes()
{
    if (const char* text = std::getenv("REELBOX_SOAK_LEAK_BYTES"); text != nullptr && *text != 0)
        return (size_t)std::atol(text);
    return 0;
}

double soakHours()
{
    if (const char* text = std::getenv("REELBOX_SOAK_HOURS"); text != nullptr && *text != 0)
        return std::atof(text);
    return 24.0;
}

std::string describe(const ThreadCalls& c)
{
    std::ostringstream os;
    os << "malloc " << c.mallocs << ", free " << c.frees << ", new " << c.news << ", delete " << c.deletes
       << ", file calls " << c.fileCalls() << ", mutex lock " << c.mutexLocks << ", mutex trylock "
       << c.mutexTries << ", wait/sleep " << c.waits << ", yield " << c.yields;
    return os.str();
}

void accumulate(ThreadCalls& into, const ThreadCalls& calls)
{
    into.mallocs += calls.mallocs;
    into.frees += calls.frees;
    into.news += calls.news;
    into.deletes += calls.deletes;
    into.opens += calls.opens;
    into.reads += calls.reads;
    into.writes += calls.writes;
    into.closes += calls.closes;
    into.stats += calls.stats;
    into.seeks += calls.seeks;
    into.mutexLocks += calls.mutexLocks;
    into.mutexTries += calls.mutexTries;
    into.waits += calls.waits;
    into.yields += calls.yields;
}

juce::int64 missingFramesOf(ReelboxProcessor& a, ReelboxProcessor& b)
{
    return a.getEngine().getStreamingStatistics().missingFrames +
           b.getEngine().getStreamingStatistics().missingFrames;
}

// One audio thread for both processors, as a host runs its instances one after the other.
class SoakAudioThread
{
public:
    SoakAudioThread(ReelboxProcessor& first, ReelboxProcessor& second, long blocksToPlay,
                    std::atomic<long>& editsDone, std::atomic<long>& editSerial)
        : a(first)
        , b(second)
        , totalBlocks(blocksToPlay)
        , edits(editsDone)
        , serial(editSerial)
    {
        thread = std::thread([this] { run(); });
    }

    ~SoakAudioThread() { join(); }

    void join()
    {
        if (thread.joinable())
            thread.join();
    }

    std::atomic<long> blocks{0};
    // Set by the message thread to stop the audio thread at its next pause; `holding` says it is
    // stopped there.
    std::atomic<bool> hold{false};
    std::atomic<bool> holding{false};
    ThreadCalls calls;
    long audibleBlocks = 0;
    long loaderTimeouts = 0;
    juce::int64 steadyMissingFrames = 0;
    juce::int64 editedMissingFrames = 0;
    long steadyIntervals = 0;
    long editedIntervals = 0;

    // The first steady intervals that missed, kept so that a failure says where and on what.
    struct Miss
    {
        long firstBlock = 0;
        juce::int64 framesA = 0, framesB = 0;
        int indexA[2]{}, indexB[2]{};
        long editsDone = 0;
    };
    static constexpr int maxMisses = 8;
    std::array<Miss, maxMisses> misses{};
    int numMisses = 0;

private:
    void run()
    {
        juce::AudioBuffer<float> bufferA(2, blockSize);
        juce::AudioBuffer<float> bufferB(2, blockSize);
        juce::MidiBuffer midi;
        const auto paceBlocks = (long)(paceSeconds * hostRate / blockSize);
        const auto editBlocks = (long)(editEverySeconds * hostRate / blockSize);

        long startSerial = serial.load();
        bool startClean = startSerial % 2 == 0;
        juce::int64 missingBefore = missingFramesOf(a, b);
        juce::int64 missingBeforeA = a.getEngine().getStreamingStatistics().missingFrames;
        long intervalStart = 0;
        int startIndexA = -1, startIndexB = -1;

        // An interval is steady when no edit was under way or done during it, and the loader had
        // settled after the last edit before it began.
        auto closeInterval = [&]
        {
            const auto missingNow = missingFramesOf(a, b);
            const auto endSerial = serial.load();
            const bool steady = startClean && endSerial == startSerial;
            (steady ? steadyMissingFrames : editedMissingFrames) += missingNow - missingBefore;
            if (steady && missingNow > missingBefore && numMisses < maxMisses)
            {
                auto& miss = misses[(size_t)numMisses++];
                const auto missedA = a.getEngine().getStreamingStatistics().missingFrames - missingBeforeA;
                miss = {intervalStart,
                        missedA,
                        missingNow - missingBefore - missedA,
                        {startIndexA, a.getEngine().getTransport().currentIndex.load()},
                        {startIndexB, b.getEngine().getTransport().currentIndex.load()},
                        edits.load()};
            }
            ++(steady ? steadyIntervals : editedIntervals);
        };

        for (long block = 0; block < totalBlocks; ++block)
        {
            if (block % paceBlocks == 0)
            {
                if (block > 0)
                    closeInterval();

                while (block >= (edits.load() + 2) * editBlocks || hold.load())
                {
                    holding = hold.load();
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
                }
                holding = false;

                startSerial = serial.load();
                startClean = startSerial % 2 == 0;
                loaderTimeouts += a.getEngine().waitForStreaming(2000) ? 0 : 1;
                loaderTimeouts += b.getEngine().waitForStreaming(2000) ? 0 : 1;
                missingBefore = missingFramesOf(a, b);
                missingBeforeA = a.getEngine().getStreamingStatistics().missingFrames;
                intervalStart = block;
                startIndexA = a.getEngine().getTransport().currentIndex.load();
                startIndexB = b.getEngine().getTransport().currentIndex.load();
            }

            {
                const ThreadCallCounter counter;
                a.processBlock(bufferA, midi);
                b.processBlock(bufferB, midi);
                accumulate(calls, counter.get());
            }
            giveLoadersABlocksTime();
            audibleBlocks += bufferA.getSample(0, blockSize - 1) > 0.0f ? 1 : 0;
            blocks.store(block + 1);
        }
        closeInterval();
    }

    void giveLoadersABlocksTime()
    {
        for (auto* processor : {&a, &b})
        {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (!processor->getEngine().isStreamingIdle())
            {
                if (std::chrono::steady_clock::now() > deadline)
                {
                    ++loaderTimeouts;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(20));
            }
        }
    }

    ReelboxProcessor& a;
    ReelboxProcessor& b;
    const long totalBlocks;
    std::atomic<long>& edits;
    std::atomic<long>& serial;
    std::thread thread;
};

struct Points
{
    float cue = 0.0f;
    float loopStart = 0.0f;
    float loopEnd = 0.0f;
};

class Soak : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PluginFolder::getMidiMapFile().deleteFile();
        PluginFolder::getSettingsStoreFile().deleteFile();
    }

    juce::File writeTrack(const juce::String& name, double rate, double seconds)
    {
        const auto file = temp.file(name + ".wav");
        EXPECT_TRUE(fixtures::writeAudioFile(file, rate, 2, (juce::int64)(rate * seconds),
                                             fixtures::constant(level), 16));
        return file;
    }

    fixtures::TempFolder temp;
};

// Marks an edit as under way while it lives (the serial is odd), so that the audio thread can tell
// the blocks an edit may have disturbed.
struct EditScope
{
    explicit EditScope(std::atomic<long>& s)
        : serial(s)
    {
        ++serial;
    }
    ~EditScope() { ++serial; }
    std::atomic<long>& serial;
};

int indexOfPath(ReelboxProcessor& processor, const juce::String& path)
{
    for (int i = 0; i < processor.getNumEntries(); ++i)
        if (processor.getEntry(i)->getPath() == path)
            return i;
    return -1;
}

} // namespace

TEST_F(Soak, HoursOfEditedPlaybackKeepMemoryFlatTheAudioThreadCleanAndEveryPointSaved)
{
    const auto hours = soakHours();
    ASSERT_GT(hours, 0.0);
    const auto totalBlocks = (long)(hours * 3600.0 * hostRate / blockSize);
    const auto editBlocks = (long)(editEverySeconds * hostRate / blockSize);

    // Own files for each instance; one at another rate, so that resampling runs too.
    std::vector<juce::File> filesA{writeTrack("a0", 48000.0, 7.0), writeTrack("a1", 44100.0, 5.0),
                                   writeTrack("a2", 48000.0, 9.0), writeTrack("a3", 48000.0, 4.0),
                                   writeTrack("a4", 48000.0, 6.0)};
    std::vector<juce::File> filesB{writeTrack("b0", 48000.0, 8.0), writeTrack("b1", 48000.0, 5.0),
                                   writeTrack("b2", 44100.0, 6.0)};

    std::map<juce::String, Points> lastSet;
    juce::Random random(20240611);
    std::atomic<long> editsDone{0};
    std::atomic<long> editSerial{0};
    MemoryReading memory[2];
    const auto leakBytes = injectedLeakBytes();
    std::vector<std::unique_ptr<char[]>> leaked;
    long editsMade = 0;
    double wallSeconds = 0.0;
    ThreadCalls calls;
    long blocks = 0, audible = 0, timeouts = 0, steadyIntervals = 0, editedIntervals = 0;
    juce::int64 steadyMissing = 0, editedMissing = 0;

    {
        ReelboxProcessor a;
        ReelboxProcessor b;
        for (auto* processor : {&a, &b})
        {
            processor->setRateAndBufferSizeDetails(hostRate, blockSize);
            processor->prepareToPlay(hostRate, blockSize);
            ASSERT_TRUE(processor->isRealtimeRun());
            processor->setParameterValue(ReelboxProcessor::delayParameterIndex, 0.05f);
        }
        for (int i = 0; i < 3; ++i)
            a.addFile(filesA[(size_t)i]);
        for (const auto& file : filesB)
            b.addFile(file);
        a.selectTrack(0);
        b.selectTrack(0);
        a.stopped = false;
        b.stopped = false;

        juce::MemoryBlock savedState;
        a.getStateInformation(savedState);

        auto setPoints = [&](ReelboxProcessor& processor, int index)
        {
            auto* entry = processor.getEntry(index);
            const auto length = juce::jmax(entry->getLength(), 1.0f);
            // Milliseconds, so that the text in data.xml holds them exactly.
            auto at = [&](float fraction) { return std::round(fraction * length * 1000.0f) / 1000.0f; };
            const auto start = at(random.nextFloat() * 0.5f);
            entry->setCue(at(random.nextFloat() * 0.8f));
            entry->setLoopStart(start);
            entry->setLoopEnd(start + at(0.1f + random.nextFloat() * 0.4f));
            lastSet[entry->getPath()] = {entry->getCue(), entry->getLoopStart(), entry->getLoopEnd()};
        };

        // The loader keeps a second decoded at every point the engine may jump to by itself, so what it
        // holds depends on where the points are: the edits set them at random, which moved the live
        // heap at a checkpoint by up to 1.7 MB (in steps of one decoded block) with nothing leaked.
        // Every checkpoint sets the same points, so that the two readings compare one same state.
        auto setCheckpointPoints = [&](ReelboxProcessor& processor)
        {
            for (int i = 0; i < processor.getNumEntries(); ++i)
            {
                auto* entry = processor.getEntry(i);
                entry->setCue(0.5f);
                entry->setLoopStart(1.0f);
                entry->setLoopEnd(2.5f);
                lastSet[entry->getPath()] = {0.5f, 1.0f, 2.5f};
            }
        };

        auto edit = [&](long round)
        {
            const EditScope scope(editSerial);
            if (leakBytes > 0)
            {
                leaked.push_back(std::make_unique<char[]>(leakBytes));
                leaked.back()[0] = 1;
            }
            switch (round % 7)
            {
                case 0: // add a file that is not in the playlist
                    for (const auto& file : filesA)
                        if (indexOfPath(a, file.getFullPathName()) < 0)
                        {
                            a.addFile(file);
                            break;
                        }
                    break;
                case 1: // seek on the current entry
                    if (auto* entry = a.getCurrentEntry())
                        a.setEntryPosition(entry, random.nextFloat() * entry->getLength());
                    break;
                case 2:
                    if (a.getNumEntries() > 0)
                        setPoints(a, random.nextInt(a.getNumEntries()));
                    break;
                case 3:
                    if (a.getNumEntries() > 0)
                        a.selectTrack(random.nextInt(a.getNumEntries()));
                    break;
                case 4: // the entry stores its points as it leaves
                    if (a.getNumEntries() > 2)
                        a.removeEntry(random.nextInt(a.getNumEntries()));
                    break;
                case 5:
                {
                    juce::MemoryBlock current;
                    a.getStateInformation(current);
                    a.setStateInformation(savedState.getData(), (int)savedState.getSize());
                    savedState = current;
                    break;
                }
                default:
                    setPoints(b, random.nextInt(b.getNumEntries()));
                    if (round % 2 == 0)
                        b.selectTrack(random.nextInt(b.getNumEntries()));
                    break;
            }
            for (auto* processor : {&a, &b})
            {
                // The playlist ends now and then; the user presses play again.
                if (processor->stopped.load())
                {
                    processor->selectTrack(0);
                    processor->stopped = false;
                }
                // What the processor's timer does, as this test runs no message loop.
                processor->getEngine().getPlaylist().collectRetired();
                processor->midiMap.update();
            }
        };

        // Warm-up: every kind of edit a few times, so that the heap and the loader's pools have
        // reached their working size before the first reading.
        const long warmUpEdits = juce::jmin(100L, totalBlocks / editBlocks / 2);
        // The last edit that the audio thread waits for (it stays up to two edits ahead).
        const long lastEdit = totalBlocks / editBlocks - 2;

        // How much the loader keeps decoded, and so the resident memory, depends on what is playing
        // where; the readings are taken in one same state: the same three files in A, the first one
        // of each playlist playing about a second in, both loaders settled, the audio thread
        // paused. malloc_trim hands back to the system the heap pages that hold no live allocation,
        // so that the reading counts what is kept, not where glibc happened to leave free space.
        auto checkpoint = [&](SoakAudioThread& audio)
        {
            auto pauseAudio = [&audio]
            {
                audio.hold = true;
                while (!audio.holding.load())
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
            };
            auto settle = [&]
            {
                for (auto* processor : {&a, &b})
                {
                    EXPECT_TRUE(processor->getEngine().waitForStreaming());
                    processor->getEngine().getPlaylist().collectRetired();
                    processor->midiMap.update();
                }
            };
            {
                const EditScope scope(editSerial);
                pauseAudio();
                while (a.getNumEntries() > 0)
                    a.removeEntry(0);
                for (int i = 0; i < 3; ++i)
                    a.addFile(filesA[(size_t)i]);
                for (auto* processor : {&a, &b})
                {
                    setCheckpointPoints(*processor);
                    processor->selectTrack(0);
                    processor->stopped = false;
                }
                settle();
                const auto from = audio.blocks.load();
                audio.hold = false;
                while (audio.blocks.load() < from + (long)(hostRate / blockSize))
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
                pauseAudio();
                settle();
            }
            malloc_trim(0);
            MemoryReading reading;
            reading.liveHeapBytes = LiveHeap::bytes();
            reading.decodedAudioBytes = 0;
            for (auto* processor : {&a, &b})
            {
                const auto statistics = processor->getEngine().getStreamingStatistics();
                reading.decodedAudioBytes += (long long)(statistics.residentBlocks + statistics.spareBlocks) *
                                             (long long)sizeof(AudioBlock);
            }
            const auto info = mallinfo2();
            reading.mallinfoInUseBytes = (long long)(info.uordblks + info.hblkhd);
            reading.residentKilobytes = residentKilobytes();
            audio.hold = false;
            return reading;
        };

        const auto started = std::chrono::steady_clock::now();
        SoakAudioThread audio(a, b, totalBlocks, editsDone, editSerial);
        for (long round = 0;; ++round)
        {
            const auto due = (round + 1) * editBlocks;
            while (audio.blocks.load() < due && audio.blocks.load() < totalBlocks)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            if (audio.blocks.load() >= totalBlocks)
                break;
            edit(round);
            ++editsMade;
            editsDone.store(round + 1);
            if (round + 1 == warmUpEdits)
                memory[0] = checkpoint(audio);
            if (round + 1 == lastEdit)
                memory[1] = checkpoint(audio);
        }
        audio.join();
        wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

        calls = audio.calls;
        blocks = audio.blocks.load();
        audible = audio.audibleBlocks;
        timeouts = audio.loaderTimeouts;
        steadyMissing = audio.steadyMissingFrames;
        editedMissing = audio.editedMissingFrames;
        steadyIntervals = audio.steadyIntervals;
        editedIntervals = audio.editedIntervals;
        for (int i = 0; i < audio.numMisses; ++i)
        {
            const auto& miss = audio.misses[(size_t)i];
            std::cout << "soak: steady interval from block " << miss.firstBlock << " (after "
                      << miss.editsDone << " edits) missed " << miss.framesA << " frames in A (track "
                      << miss.indexA[0] << " to " << miss.indexA[1] << "), " << miss.framesB
                      << " in B (track " << miss.indexB[0] << " to " << miss.indexB[1] << ")\n";
        }
    }

    std::cout << "soak: " << hours << " h simulated (" << blocks << " blocks of " << blockSize << " at "
              << hostRate << " Hz, " << audible << " audible) in " << wallSeconds << " s wall, " << editsMade
              << " edits\n"
              << "soak: live heap " << memory[0].liveHeapBytes << " B after warm-up, "
              << memory[1].liveHeapBytes << " B at the end ("
              << (memory[1].liveHeapBytes - memory[0].liveHeapBytes) << " B), of which decoded audio "
              << memory[0].decodedAudioBytes << " B and " << memory[1].decodedAudioBytes
              << " B; held apart from it " << memory[0].heldBytes() << " B and " << memory[1].heldBytes()
              << " B (" << (memory[1].heldBytes() - memory[0].heldBytes()) << " B)\n"
              << "soak: mallinfo2 in use " << memory[0].mallinfoInUseBytes << " B after warm-up, "
              << memory[1].mallinfoInUseBytes << " B at the end ("
              << (memory[1].mallinfoInUseBytes - memory[0].mallinfoInUseBytes) << " B)\n"
              << "soak: VmRSS " << memory[0].residentKilobytes << " kB after warm-up, "
              << memory[1].residentKilobytes << " kB at the end ("
              << (memory[1].residentKilobytes - memory[0].residentKilobytes) << " kB)\n"
              << "soak: audio thread: " << describe(calls) << "\n"
              << "soak: missing frames: " << steadyMissing << " in " << steadyIntervals
              << " steady intervals, " << editedMissing << " in " << editedIntervals
              << " intervals with an edit; loader waits timed out " << timeouts << " times\n";
    RecordProperty("simulatedHours", std::to_string(hours));
    RecordProperty("blocks", std::to_string(blocks));
    RecordProperty("wallSeconds", std::to_string(wallSeconds));
    RecordProperty("edits", std::to_string(editsMade));
    RecordProperty("liveHeapStartBytes", std::to_string(memory[0].liveHeapBytes));
    RecordProperty("liveHeapEndBytes", std::to_string(memory[1].liveHeapBytes));
    RecordProperty("decodedAudioStartBytes", std::to_string(memory[0].decodedAudioBytes));
    RecordProperty("decodedAudioEndBytes", std::to_string(memory[1].decodedAudioBytes));
    RecordProperty("mallinfoInUseStartBytes", std::to_string(memory[0].mallinfoInUseBytes));
    RecordProperty("mallinfoInUseEndBytes", std::to_string(memory[1].mallinfoInUseBytes));
    RecordProperty("rssStartKb", std::to_string(memory[0].residentKilobytes));
    RecordProperty("rssEndKb", std::to_string(memory[1].residentKilobytes));
    RecordProperty("audioThreadCalls", describe(calls));
    RecordProperty("steadyMissingFrames", std::to_string(steadyMissing));
    RecordProperty("editedMissingFrames", std::to_string(editedMissing));

    EXPECT_EQ(blocks, totalBlocks);
    EXPECT_GT(audible, blocks / 2) << "the processors must have been playing most of the time";
    EXPECT_GT(editsMade, 10);
    ASSERT_GT(memory[0].residentKilobytes, 0);
    if (LiveHeap::isCounted())
    {
        EXPECT_LE(memory[1].heldBytes() - memory[0].heldBytes(), heldBytesLimit)
            << "bytes of heap grown, decoded audio apart";
    }
    EXPECT_LE(memory[1].residentKilobytes - memory[0].residentKilobytes, residentLimitKilobytes)
        << "kB of resident memory grown";
    EXPECT_EQ(steadyMissing, 0) << "frames missing while no edit touched the playback";
    EXPECT_EQ(timeouts, 0);

    if (ThreadCallCounter::isAvailable())
    {
        EXPECT_EQ(calls.mallocs, 0) << describe(calls);
        EXPECT_EQ(calls.frees, 0) << describe(calls);
        EXPECT_EQ(calls.mutexLocks, 0) << describe(calls);
        EXPECT_EQ(calls.mutexTries, 0) << describe(calls);
        EXPECT_EQ(calls.waits, 0) << describe(calls);
        EXPECT_EQ(calls.yields, 0) << describe(calls);
        EXPECT_EQ(calls.fileCalls(), 0) << describe(calls);
    }
    EXPECT_EQ(calls.news, 0) << describe(calls);
    EXPECT_EQ(calls.deletes, 0) << describe(calls);

    // Both instances saved as they went; the points each set last must all be in the shared file.
    ASSERT_GT(lastSet.size(), 5u);
    SettingsStore stored(SettingsStore::Access::readOnly);
    stored.load(PluginFolder::getSettingsStoreFile());
    ASSERT_FALSE(stored.wasDamaged());
    for (const auto& [path, points] : lastSet)
    {
        const auto found = stored.lookup(SettingsStore::keyForPath(path));
        EXPECT_NEAR(found.cue, points.cue, 1e-4) << path;
        EXPECT_NEAR(found.loopStart, points.loopStart, 1e-4) << path;
        EXPECT_NEAR(found.loopEnd, points.loopEnd, 1e-4) << path;
    }
}
