// What paused and playing instances of the plug-in cost in a host that keeps calling them: hosts N
// processors in one process, prepared at 48 kHz / 256 frames, each with a list of its own 44.1 kHz
// files (resampled at High quality), and calls processBlock for all of them from one thread on the
// clock of real audio. Over the measured interval it reads every thread's context switches (each
// is one wake-up) and time on a CPU from /proc/self/task, the process's resident memory, and the
// audio thread's CPU time per block.
//
//   reelbox_idle_cost [--instances N] [--files K] [--seconds S] [--warmup S] [--play] [--osc]
//
// --osc turns each instance's OSC remote on (listening on 127.0.0.1, no subscriber).
// --files 0 is an empty list. The message thread is this program's main thread, so the processor's
// timer runs as in a host.
#include "ThreadCounters.h"

#include "plugin/ReelboxProcessor.h"
#include "support/AudioFixtures.h"
#include "support/PluginSandbox.h"

#include <juce_events/juce_events.h>

#include <pthread.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace
{
constexpr double hostRate = 48000.0;
constexpr int blockSize = 256;
constexpr double fileRate = 44100.0;
constexpr int numChannels = 4; // main and preview outputs

struct Options
{
    int instances = 1;
    int files = 0;
    double seconds = 10.0;
    double warmup = 3.0;
    double fileSeconds = 20.0;
    bool play = false;
    bool osc = false;
};

Options parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const auto next = [&] { return i + 1 < argc ? std::atof(argv[++i]) : 0.0; };
        if (arg == "--instances")
            options.instances = (int)next();
        else if (arg == "--files")
            options.files = (int)next();
        else if (arg == "--seconds")
            options.seconds = next();
        else if (arg == "--warmup")
            options.warmup = next();
        else if (arg == "--file-seconds")
            options.fileSeconds = next();
        else if (arg == "--play")
            options.play = true;
        else if (arg == "--osc")
            options.osc = true;
    }
    return options;
}

long long threadCpuNanos()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

// The host's audio thread: every instance's block, one period after the other.
class HostAudioThread
{
public:
    explicit HostAudioThread(std::vector<std::unique_ptr<ReelboxProcessor>>& processorsToCall)
        : processors(processorsToCall)
        , thread([this] { run(); })
    {
        pthread_setname_np(thread.native_handle(), "host audio");
    }

    ~HostAudioThread()
    {
        running = false;
        thread.join();
    }

    void startCounting()
    {
        countedNanos = 0;
        countedBlocks = 0;
        audibleBlocks = 0;
        counting = true;
    }
    void stopCounting() { counting = false; }
    long long getCountedNanos() const { return countedNanos.load(); }
    long long getCountedBlocks() const { return countedBlocks.load(); }
    // Instance blocks whose left channel was not silent.
    long long getAudibleBlocks() const { return audibleBlocks.load(); }

private:
    void run()
    {
        // One buffer per instance, looked at after the timed part.
        std::vector<juce::AudioBuffer<float>> buffers(processors.size(),
                                                      juce::AudioBuffer<float>(numChannels, blockSize));
        juce::MidiBuffer midi;
        midi.ensureSize(2048);
        const auto period = std::chrono::nanoseconds((long long)(1e9 * blockSize / hostRate));
        auto next = std::chrono::steady_clock::now();
        while (running.load())
        {
            const auto before = threadCpuNanos();
            for (size_t i = 0; i < processors.size(); ++i)
            {
                buffers[i].clear();
                midi.clear();
                processors[i]->processBlock(buffers[i], midi);
            }
            if (counting.load())
            {
                countedNanos += threadCpuNanos() - before;
                ++countedBlocks;
                for (const auto& buffer : buffers)
                    if (buffer.getMagnitude(0, 0, blockSize) > 0.0f)
                        ++audibleBlocks;
            }
            next += period;
            std::this_thread::sleep_until(next);
        }
    }

    std::vector<std::unique_ptr<ReelboxProcessor>>& processors;
    std::atomic<bool> running{true};
    std::atomic<bool> counting{false};
    std::atomic<long long> countedNanos{0};
    std::atomic<long long> countedBlocks{0};
    std::atomic<long long> audibleBlocks{0};
    std::thread thread;
};

void writeFiles(const fixtures::TempFolder& folder, const Options& options,
                std::vector<std::unique_ptr<ReelboxProcessor>>& processors)
{
    const auto length = (juce::int64)(options.fileSeconds * fileRate);
    for (int i = 0; i < options.instances; ++i)
        for (int k = 0; k < options.files; ++k)
        {
            const auto file = folder.file("track-" + juce::String(i) + "-" + juce::String(k) + ".wav");
            const double frequency = 110.0 + 7.0 * (i * options.files + k);
            fixtures::writeAudioFile(file, fileRate, 2, length, fixtures::sine(frequency, fileRate), 16);
            processors[(size_t)i]->addFile(file);
        }
}

// The message loop as a host runs it (the plug-in build has no modal loops): sleeps until a message
// comes, with a timer of its own to end it.
void runMessageLoopFor(double seconds)
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    juce::Timer::callAfterDelay((int)(seconds * 1000), [done] { *done = true; });
    while (!done->load())
        juce::dispatchNextMessageOnSystemQueue(false);
}

bool allMeasured(const std::vector<std::unique_ptr<ReelboxProcessor>>& processors)
{
    for (const auto& processor : processors)
        for (int i = 0; i < processor->getNumEntries(); ++i)
            if (!processor->getEntry(i)->isLoudnessMeasured())
                return false;
    return true;
}

struct Cost
{
    int threads = 0;
    long long switches = 0;
    long long cpuNanos = 0;
};

std::map<std::string, Cost> costByName(const std::vector<ThreadCounters::Thread>& before,
                                       const std::vector<ThreadCounters::Thread>& after)
{
    std::map<std::string, Cost> costs;
    for (const auto& thread : after)
    {
        auto& cost = costs[thread.name];
        ++cost.threads;
        cost.switches += thread.switches;
        cost.cpuNanos += thread.cpuNanos;
        for (const auto& earlier : before)
            if (earlier.tid == thread.tid)
            {
                cost.switches -= earlier.switches;
                cost.cpuNanos -= earlier.cpuNanos;
            }
    }
    return costs;
}
} // namespace

int main(int argc, char** argv)
{
    const auto options = parse(argc, argv);
    const juce::ScopedJuceInitialiser_GUI juce;
    const sandbox::ScopedPluginHome home("reelbox-idle-cost-");
    const fixtures::TempFolder folder;
    const auto rssBefore = ThreadCounters::residentKb();

    std::vector<std::unique_ptr<ReelboxProcessor>> processors;
    for (int i = 0; i < options.instances; ++i)
    {
        auto processor = std::make_unique<ReelboxProcessor>();
        processor->getEngine().setResamplingQuality(ResamplingQuality::high);
        processor->setRateAndBufferSizeDetails(hostRate, blockSize);
        processor->prepareToPlay(hostRate, blockSize);
        if (options.osc)
        {
            OscSettings osc;
            osc.enabled = true;
            osc.port = 0; // the system's choice: every instance listens on a port of its own
            processor->getOscRemote().setSettings(osc);
        }
        processors.push_back(std::move(processor));
    }
    writeFiles(folder, options, processors);
    // The analyzers measure every new file once; what is measured here is what follows.
    for (int i = 0; i < 600 && !allMeasured(processors); ++i)
        runMessageLoopFor(0.1);

    {
        HostAudioThread audio(processors);
        runMessageLoopFor(options.warmup / 2);
        if (options.play)
            for (auto& processor : processors)
            {
                processor->looping = true;
                processor->getEngine().togglePlay();
            }
        runMessageLoopFor(options.warmup / 2);

        const auto before = ThreadCounters::read();
        audio.startCounting();
        const auto from = std::chrono::steady_clock::now();
        runMessageLoopFor(options.seconds);
        audio.stopCounting();
        const auto after = ThreadCounters::read();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
        const auto rssAfter = ThreadCounters::residentKb();

        std::printf("instances %d, files each %d, %s%s, %.1f s at %.0f Hz / %d frames\n", options.instances,
                    options.files, options.play ? "playing" : "paused", options.osc ? ", OSC on" : "",
                    seconds, hostRate, blockSize);
        std::printf("%-28s %7s %12s %10s\n", "thread", "count", "wakeups/s", "cpu %");
        double pluginWakeups = 0.0, pluginCpu = 0.0;
        for (const auto& [name, cost] : costByName(before, after))
        {
            const double wakeups = (double)cost.switches / seconds;
            const double cpu = 100.0 * (double)cost.cpuNanos / 1e9 / seconds;
            std::printf("%-28s %7d %12.1f %10.3f\n", name.c_str(), cost.threads, wakeups, cpu);
            if (name != "host audio")
            {
                pluginWakeups += wakeups;
                pluginCpu += cpu;
            }
        }
        const auto blocks = juce::jmax(1LL, audio.getCountedBlocks());
        std::printf("threads in process: %zu\n", after.size());
        std::printf(
            "all but host audio: %.1f wakeups/s (%.1f per instance), %.3f %% cpu (%.4f per instance)\n",
            pluginWakeups, pluginWakeups / options.instances, pluginCpu, pluginCpu / options.instances);
        std::printf("processBlock: %.2f us per block per instance (%.3f %% of the block's time)\n",
                    (double)audio.getCountedNanos() / 1e3 / (double)blocks / options.instances,
                    100.0 * (double)audio.getCountedNanos() / (double)blocks / options.instances /
                        (1e9 * blockSize / hostRate));
        std::printf("resident: %lld kB before instances, %lld kB after, %.0f kB per instance\n", rssBefore,
                    rssAfter, (double)(rssAfter - rssBefore) / options.instances);
        long long missing = 0;
        for (auto& processor : processors)
            missing += (long long)processor->getEngine().getStreamingStatistics().missingFrames;
        std::printf("audible instance blocks: %.1f %%\n",
                    100.0 * (double)audio.getAudibleBlocks() / (double)blocks / options.instances);
        std::printf("frames missing (all instances, whole run): %lld\n", missing);
    }
    processors.clear();
    return 0;
}
