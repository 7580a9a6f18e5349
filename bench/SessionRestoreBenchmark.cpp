#include "common/StateChunk.h"
#include "plugin/ReelboxProcessor.h"
#include "support/AudioFixtures.h"
#include "support/PluginSandbox.h"

#include <benchmark/benchmark.h>

#include <chrono>

// Defined by JUCE's Linux message loop; JUCE_MODAL_LOOPS_PERMITTED=0 hides its public wrapper.
namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace
{
constexpr int numEntries = 5000;
using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A project's state chunk naming every file, each with its own cue, as a show's would.
juce::MemoryBlock chunkFor(const juce::Array<juce::File>& files)
{
    juce::MemoryOutputStream text;
    text << "<MYPLUGINSETTINGS uiWidth=\"800\" uiHeight=\"500\" gain=\"1\" delay=\"0.5\">"
         << "<playlist current=\"10\" volume=\"1\" looping=\"0\" quality=\"high\" followHost=\"0\">";
    for (int i = 0; i < files.size(); ++i)
        text << "<file name=\"" << files[i].getFullPathName() << "\" cue=\"" << juce::String((i % 7) * 0.125)
             << "\" p1=\"0\" p2=\"0\"/>";
    text << "</playlist></MYPLUGINSETTINGS>";

    const auto xml = text.toString();
    return StateChunk::wrap(xml);
}
} // namespace

// A 5 000-entry project restored on the message thread, as most hosts restore: the time until the
// playlist is published, and the longest the message thread was kept from its other work (the
// restore call itself, and every message it handled meanwhile, the one publishing the list among
// them). The files are tagged WAVs of a tenth of a second, so reading them is mostly opening them.
static void BM_RestoreLargePlaylist(benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const sandbox::ScopedPluginHome home("reelbox-restore-bench-home-");
    const fixtures::TempFolder temp;
    juce::Array<juce::File> files;
    for (int i = 0; i < numEntries; ++i)
    {
        files.add(temp.file("Artist " + juce::String(i % 50) + "/Track " + juce::String(i) + ".wav"));
        files.getLast().getParentDirectory().createDirectory();
        if (!fixtures::writeAudioFile(files.getLast(), 44100.0, 2, 4410, fixtures::constant(0.25f), 16) ||
            !fixtures::writeTags(files.getLast(), "Title " + juce::String(i), "Artist"))
        {
            state.SkipWithError("could not write the tracks");
            return;
        }
    }
    const auto chunk = chunkFor(files);

    double restoreMs = 0.0, longestStallMs = 0.0, callMs = 0.0;
    for (auto _ : state)
    {
        ReelboxProcessor processor;
        const auto start = Clock::now();
        processor.setStateInformation(chunk.getData(), (int)chunk.getSize());
        callMs = millisecondsSince(start);
        longestStallMs = callMs;
        while (processor.getNumEntries() < numEntries)
        {
            const auto before = Clock::now();
            const auto handled = juce::dispatchNextMessageOnSystemQueue(true);
            longestStallMs = std::max(longestStallMs, millisecondsSince(before));
            if (!handled)
                juce::Thread::sleep(1);
        }
        restoreMs = millisecondsSince(start);
        if (processor.getCurrentIndex() != 10 || processor.getEntry(4999)->getTitle() != "Title 4999")
            state.SkipWithError("the restored playlist is not the project's");
    }
    state.counters["restore_ms"] = restoreMs;
    state.counters["longest_message_thread_stall_ms"] = longestStallMs;
    state.counters["setStateInformation_ms"] = callMs;
}
BENCHMARK(BM_RestoreLargePlaylist)->Unit(benchmark::kMillisecond)->Iterations(3);

// The reference: what reading the same 5 000 files' tags, lengths and rates costs on one thread,
// which is how long a restore that read them on the calling thread would stall it.
static void BM_ReadLargePlaylistOnOneThread(benchmark::State& state)
{
    const sandbox::ScopedPluginHome home("reelbox-restore-bench-home-");
    const fixtures::TempFolder temp;
    juce::Array<juce::File> files;
    for (int i = 0; i < numEntries; ++i)
    {
        files.add(temp.file("Track " + juce::String(i) + ".wav"));
        if (!fixtures::writeAudioFile(files.getLast(), 44100.0, 2, 4410, fixtures::constant(0.25f), 16) ||
            !fixtures::writeTags(files.getLast(), "Title " + juce::String(i), "Artist"))
        {
            state.SkipWithError("could not write the tracks");
            return;
        }
    }
    ReelboxProcessor processor(SettingsStore::Access::readOnly);
    for (auto _ : state)
        for (const auto& file : files)
            benchmark::DoNotOptimize(
                PlaylistEntry::readFileInfo(file.getFullPathName(), processor.getFormatManager()));
}
BENCHMARK(BM_ReadLargePlaylistOnOneThread)->Unit(benchmark::kMillisecond)->Iterations(3);
