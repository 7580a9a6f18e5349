#include "plugin/ReelboxProcessor.h"
#include "streaming/TrackStream.h"
#include "support/AudioFixtures.h"
#include "support/PluginSandbox.h"

#include <benchmark/benchmark.h>

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <vector>

// processBlock of a real-time run, block by block: steady playback from memory against playback
// with track changes and jumps every few hundred blocks. Each benchmark is one run of many blocks,
// timed one by one; the counters are the median, 99.9th percentile and maximum of a block (wall
// clock, microseconds) and the maximum in thread CPU time, which leaves out time the scheduler gave
// to other programs. Between blocks the loader gets the time a host would leave it (it is waited
// for after each change, and every 64 blocks), so the measurements show what the audio thread
// does, not how far a loop without pauses can outrun the disk.
//
// The measuring thread asks for real-time scheduling, as a host's audio thread has (counter
// rt_scheduling: 1 when granted). BM_TimingNoise times a fixed piece of work of about the same size
// with the same harness: its maximum is what the machine itself adds to any block.
namespace
{
constexpr double fileRate = 44100.0;
constexpr double hostRate = 48000.0;
constexpr int blockSize = 256;
constexpr int numTracks = 6;
constexpr double trackSeconds = 20.0;

// A 16-bit stereo WAV of trackSeconds at 44.1 kHz, a different tone per track, in the benchmark's
// plug-in home (which keeps the plug-in folder away from the user's files while a processor lives).
juce::File writeTrack(const sandbox::ScopedPluginHome& home, int track)
{
    const auto file = home.getFolder().getChildFile("track" + juce::String(track) + ".wav");
    const auto written = fixtures::writeAudioFile(
        file, fileRate, 2, (juce::int64)((int)trackSeconds * fileRate),
        [track](int channel, juce::int64 sample)
        {
            const auto i = (double)(sample % (juce::int64)fileRate + 100 * channel);
            return 0.5f * (float)std::sin(0.01 * (track + 1) * i);
        },
        16);
    return written ? file : juce::File();
}

// Real-time priority for the calling thread while the object lives, if the system grants it.
class ScopedRealtimeScheduling
{
public:
    ScopedRealtimeScheduling()
    {
        pthread_getschedparam(pthread_self(), &oldPolicy, &oldParameters);
        sched_param parameters{};
        parameters.sched_priority = 50;
        granted = pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameters) == 0;
    }

    ~ScopedRealtimeScheduling()
    {
        if (granted)
            pthread_setschedparam(pthread_self(), oldPolicy, &oldParameters);
    }

    bool granted = false;

private:
    int oldPolicy = SCHED_OTHER;
    sched_param oldParameters{};
};

double threadCpuMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return (double)now.tv_sec * 1.0e6 + (double)now.tv_nsec / 1.0e3;
}

double percentileOf(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, (size_t)(p * (double)(values.size() - 1) + 0.5))];
}

// What came before a block: nothing (the thread ran block after block), a pause in which the loader
// was waited for, or a change of track or position (which is also preceded by such a pause).
enum class Before
{
    nothing,
    pause,
    change
};

struct BlockTimes
{
    std::vector<double> wall;
    std::vector<Before> before;
    double maxCpu = 0.0;

    void reserve(size_t n)
    {
        wall.reserve(n);
        before.reserve(n);
    }

    double percentile(double p) const { return percentileOf(wall, p); }

    std::vector<double> after(Before kind) const
    {
        std::vector<double> selected;
        for (size_t i = 0; i < wall.size(); ++i)
            if (before[i] == kind)
                selected.push_back(wall[i]);
        return selected;
    }
};

// One timed processBlock.
void timeBlock(ReelboxProcessor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
               BlockTimes& times, Before before)
{
    const auto cpuStart = threadCpuMicroseconds();
    const auto start = std::chrono::steady_clock::now();
    processor.processBlock(buffer, midi);
    const auto end = std::chrono::steady_clock::now();
    const auto cpu = threadCpuMicroseconds() - cpuStart;
    benchmark::DoNotOptimize(buffer.getReadPointer(0));
    times.wall.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    times.before.push_back(before);
    times.maxCpu = std::max(times.maxCpu, cpu);
}

struct Session
{
    explicit Session(ResamplingQuality quality = ResamplingQuality::standard)
    {
        processor.getEngine().setResamplingQuality(quality);
        for (int t = 0; t < numTracks; ++t)
            processor.addFile(writeTrack(home, t));
        processor.setRateAndBufferSizeDetails(hostRate, blockSize);
        processor.prepareToPlay(hostRate, blockSize);
        processor.setParameterValue(ReelboxProcessor::delayParameterIndex, 0.0f);
        processor.midiMap.setMessageKey(NextTrack, "b0 10 7f");
        processor.midiMap.setMessageKey(PreviousTrack, "b0 11 7f");
        processor.stopped = false;
        processor.getEngine().waitForStreaming();
    }

    bool isReady() { return processor.getNumEntries() == numTracks && processor.isRealtimeRun(); }

    // Steady playback of the current track: loop mode without point B restarts it at its end.
    void playSteadily(int numBlocks, BlockTimes& times)
    {
        processor.looping = true;
        for (int block = 0; block < numBlocks; ++block)
        {
            const bool pause = block % 64 == 0;
            if (pause)
                processor.getEngine().waitForStreaming();
            timeBlock(processor, buffer, midi, times, pause ? Before::pause : Before::nothing);
        }
    }

    const juce::ScopedJuceInitialiser_GUI juce; // the processor's timer needs a message manager
    const sandbox::ScopedPluginHome home{"reelbox-streaming-bench-"};
    ReelboxProcessor processor;
    juce::AudioBuffer<float> buffer{2, blockSize};
    juce::MidiBuffer midi;
};

// All blocks; then the blocks that followed a block directly (running), which show the engine's
// own spread without the cost of a thread waking up cold.
void report(benchmark::State& state, const BlockTimes& times, const ScopedRealtimeScheduling& scheduling)
{
    state.counters["rt_scheduling"] = scheduling.granted ? 1.0 : 0.0;
    const auto median = times.percentile(0.5);
    state.counters["median_us"] = median;
    state.counters["p999_us"] = times.percentile(0.999);
    state.counters["max_us"] = times.percentile(1.0);
    state.counters["max_cpu_us"] = times.maxCpu;
    state.counters["max_over_median"] = times.percentile(1.0) / median;

    const auto running = times.after(Before::nothing);
    state.counters["running_p999_us"] = percentileOf(running, 0.999);
    state.counters["running_max_us"] = percentileOf(running, 1.0);
    state.counters["after_pause_median_us"] = percentileOf(times.after(Before::pause), 0.5);
}

void BM_SteadyPlaybackFromMemory(benchmark::State& state)
{
    Session session;
    if (!session.isReady())
    {
        state.SkipWithError("cannot write the tracks");
        return;
    }
    const auto numBlocks = (int)state.range(0);

    for (auto _ : state)
    {
        const ScopedRealtimeScheduling scheduling;
        BlockTimes times;
        times.reserve((size_t)numBlocks);
        session.playSteadily(numBlocks, times);
        report(state, times, scheduling);
    }
    state.counters["missing_frames"] =
        (double)session.processor.getEngine().getStreamingStatistics().missingFrames;
}

// The audio thread's cost per block with the tracks (44.1 kHz in a 48 kHz host) converted at High
// quality (copying the runs that the loader made with libsoxr) against Standard (the linear
// interpolator on the audio thread), in the same process, one after the other.
void BM_SteadyPlaybackHighVersusStandard(benchmark::State& state)
{
    const auto numBlocks = (int)state.range(0);
    for (auto _ : state)
    {
        const ScopedRealtimeScheduling scheduling;
        std::array<BlockTimes, 2> times;
        std::array<juce::int64, 2> missing{};
        std::array<float, 2> lastLevel{};
        for (size_t i = 0; i < 2; ++i)
        {
            Session session(i == 0 ? ResamplingQuality::standard : ResamplingQuality::high);
            if (!session.isReady())
            {
                state.SkipWithError("cannot write the tracks");
                return;
            }
            times[i].reserve((size_t)numBlocks);
            session.playSteadily(numBlocks, times[i]);
            missing[i] = session.processor.getEngine().getStreamingStatistics().missingFrames;
            // The last block's peak: proof that the run played sound, not silence.
            lastLevel[i] = session.buffer.getMagnitude(0, 0, blockSize);
        }
        state.counters["rt_scheduling"] = scheduling.granted ? 1.0 : 0.0;
        for (const auto& [name, p] :
             {std::pair<const char*, double>{"median", 0.5}, {"p999", 0.999}, {"max", 1.0}})
        {
            const auto standard = times[0].percentile(p);
            const auto high = times[1].percentile(p);
            state.counters[std::string("standard_") + name + "_us"] = standard;
            state.counters[std::string("high_") + name + "_us"] = high;
            state.counters[std::string("ratio_") + name] = high / standard;
        }
        state.counters["standard_missing_frames"] = (double)missing[0];
        state.counters["high_missing_frames"] = (double)missing[1];
        state.counters["standard_last_peak"] = lastLevel[0];
        state.counters["high_last_peak"] = lastLevel[1];
    }
}

// The changes, one every 200 to 400 blocks: a track picked anywhere in the list from the editor,
// MIDI next and previous, CUE, a drag to anywhere in the track, and A-B loops switched on and off.
void BM_PlaybackWithChangesAndJumps(benchmark::State& state)
{
    Session session;
    if (!session.isReady())
    {
        state.SkipWithError("cannot write the tracks");
        return;
    }
    const auto numBlocks = (int)state.range(0);
    auto& processor = session.processor;
    std::mt19937 random(4242);
    auto pick = [&random](int low, int high)
    { return std::uniform_int_distribution<int>(low, high)(random); };

    const ScopedRealtimeScheduling scheduling;
    // The baseline in the same process and state: steady playback from memory.
    BlockTimes steady;
    steady.reserve(20000);
    session.playSteadily(20000, steady);
    const auto steadyMedian = steady.percentile(0.5);
    processor.looping = false;

    for (auto _ : state)
    {
        BlockTimes times;
        times.reserve((size_t)numBlocks);
        int changes = 0;
        int lastChange = -1;
        int nextChange = pick(200, 400);
        for (int block = 0; block < numBlocks; ++block)
        {
            session.midi.clear();
            // PreviousTrack on the first track pauses; the host's user would press play again.
            processor.stopped = false;
            if (block == nextChange)
            {
                lastChange = block;
                nextChange += pick(200, 400);
                ++changes;
                auto* entry = processor.getCurrentEntry();
                switch (pick(0, 5))
                {
                    case 0:
                        processor.selectTrack(pick(0, numTracks - 1));
                        break;
                    case 1:
                        session.midi.addEvent(juce::MidiMessage::controllerEvent(1, 16, 127), 0);
                        break;
                    case 2:
                        session.midi.addEvent(juce::MidiMessage::controllerEvent(1, 17, 127), 0);
                        break;
                    case 3:
                        if (entry != nullptr)
                        {
                            entry->setCue((float)pick(0, (int)trackSeconds - 1));
                            processor.getEngine().performAction(JumpToCue, entry);
                        }
                        break;
                    case 4:
                        if (entry != nullptr)
                            processor.setEntryPosition(entry, (float)pick(0, 1900) / 100.0f);
                        break;
                    default:
                        if (entry != nullptr)
                        {
                            const auto a = (float)pick(0, 18);
                            entry->setLoopStart(a);
                            entry->setLoopEnd(a + 0.5f);
                        }
                        processor.looping = !processor.looping.load();
                        break;
                }
                // A host leaves the loader a block's time (5.3 ms here) before the next call.
                processor.getEngine().waitForStreaming();
            }
            else if (block % 64 == 0)
            {
                processor.getEngine().waitForStreaming();
            }
            const auto before = block == lastChange ? Before::change
                                : block % 64 == 0   ? Before::pause
                                                    : Before::nothing;
            timeBlock(processor, session.buffer, session.midi, times, before);
        }
        report(state, times, scheduling);
        const auto changeBlocks = times.after(Before::change);
        state.counters["change_block_median_us"] = percentileOf(changeBlocks, 0.5);
        state.counters["change_block_max_us"] = percentileOf(changeBlocks, 1.0);
        state.counters["median_over_steady"] = times.percentile(0.5) / steadyMedian;
        state.counters["steady_median_us"] = steadyMedian;
        state.counters["changes"] = changes;
    }
    state.counters["missing_frames"] = (double)processor.getEngine().getStreamingStatistics().missingFrames;
}

// The harness alone: the same timing around a fixed computation on a block-sized buffer (a gain
// ramp, a few microseconds like a block of the engine). Its maximum is the machine's own noise.
void BM_TimingNoise(benchmark::State& state)
{
    const auto numBlocks = (int)state.range(0);
    juce::AudioBuffer<float> buffer(2, blockSize);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample(channel, i, 0.001f * (float)i);
    for (auto _ : state)
    {
        const ScopedRealtimeScheduling scheduling;
        BlockTimes times;
        times.reserve((size_t)numBlocks);
        for (int block = 0; block < numBlocks; ++block)
        {
            const auto cpuStart = threadCpuMicroseconds();
            const auto start = std::chrono::steady_clock::now();
            for (int pass = 0; pass < 8; ++pass)
                for (int channel = 0; channel < 2; ++channel)
                    buffer.applyGainRamp(channel, 0, blockSize, 0.999f, 1.001f);
            const auto end = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(buffer.getReadPointer(0));
            times.maxCpu = std::max(times.maxCpu, threadCpuMicroseconds() - cpuStart);
            times.wall.push_back(std::chrono::duration<double, std::micro>(end - start).count());
            times.before.push_back(Before::nothing);
        }
        report(state, times, scheduling);
    }
}

// How long the loader takes to decode one block of a 16-bit stereo WAV: what the read-ahead and
// pad sizes of TrackStreamer rest on.
void BM_DecodeOneBlock(benchmark::State& state)
{
    const sandbox::ScopedPluginHome home("reelbox-streaming-bench-");
    const auto file = writeTrack(home, 0);
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto stream = TrackStream::open(formats, file.getFullPathName(), 1, (float)hostRate, blockSize);
    if (stream == nullptr)
    {
        state.SkipWithError("cannot open the track");
        return;
    }
    std::mt19937 random(7);
    std::vector<TrackStream::Block*> spare;
    for (auto _ : state)
    {
        const auto index = std::uniform_int_distribution<int>(0, stream->getNumBlocks() - 1)(random);
        if (auto* block = stream->evict(index))
            spare.push_back(block);
        auto* storage = spare.empty() ? new TrackStream::Block : spare.back();
        if (!spare.empty())
            spare.pop_back();
        stream->decodeInto(index, storage);
    }
    for (auto* block : spare)
        delete block;
    state.SetItemsProcessed(state.iterations() * TrackStream::blockFrames);
}
} // namespace

BENCHMARK(BM_SteadyPlaybackFromMemory)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SteadyPlaybackHighVersusStandard)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaybackWithChangesAndJumps)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimingNoise)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeOneBlock)->Unit(benchmark::kMicrosecond);
