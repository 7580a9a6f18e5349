#include "common/PluginFolder.h"
#include "common/StateChunk.h"
#include "media/DecodedLengthCache.h"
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
constexpr int numMp3s = 134;
constexpr int numWavs = 16;
constexpr int numEntries = numMp3s + numWavs;
using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

juce::MemoryBlock chunkFor(const juce::Array<juce::File>& files)
{
    juce::MemoryOutputStream text;
    text << "<MYPLUGINSETTINGS uiWidth=\"800\" uiHeight=\"500\" gain=\"1\" delay=\"0.5\">"
         << "<playlist current=\"0\" volume=\"1\" looping=\"0\" quality=\"high\" followHost=\"0\">";
    for (const auto& file : files)
        text << "<file name=\"" << file.getFullPathName() << "\" cue=\"0\" p1=\"0\" p2=\"0\"/>";
    text << "</playlist></MYPLUGINSETTINGS>";
    return StateChunk::wrap(text.toString());
}

// Every row known: each entry has its file's length (a row not checked yet has none).
bool everyRowChecked(const ReelboxProcessor& processor)
{
    if (processor.getNumEntries() != numEntries)
        return false;
    for (int i = 0; i < numEntries; ++i)
        if (processor.getEntry(i)->getLength() <= 0.0f)
            return false;
    return true;
}
} // namespace

// A saved list of 150 entries, 134 of them one-minute MP3s, reopened in a new process (the
// in-memory length cache starts empty): the time until the list shows (all its rows are in the
// playlist) and until every row is checked. Argument 1: an earlier session had opened every file
// once (data.xml knows them); 0: none had (every MP3 is decoded to count its frames).
static void BM_ReopenSavedCompressedList(benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const sandbox::ScopedPluginHome home("reelbox-reopen-bench-home-");
    const fixtures::TempFolder temp;
    juce::Array<juce::File> files;
    const auto firstMp3 = temp.file("Track 0.mp3");
    if (!fixtures::writeAudioFile(firstMp3, 44100.0, 2, 60 * 44100, fixtures::sine(440.0, 44100.0)))
    {
        state.SkipWithError("could not write the MP3");
        return;
    }
    for (int i = 0; i < numEntries; ++i)
    {
        if (i < numMp3s)
        {
            files.add(temp.file("Track " + juce::String(i) + ".mp3"));
            if (i > 0 && !firstMp3.copyFileTo(files.getLast()))
                state.SkipWithError("could not copy the MP3");
        }
        else
        {
            files.add(temp.file("Jingle " + juce::String(i) + ".wav"));
            if (!fixtures::writeAudioFile(files.getLast(), 44100.0, 2, 44100, fixtures::constant(0.25f), 16))
                state.SkipWithError("could not write the WAV");
        }
    }
    const auto chunk = chunkFor(files);

    const auto pump = [](ReelboxProcessor& processor, const auto& done)
    {
        while (!done())
        {
            if (!juce::dispatchNextMessageOnSystemQueue(true))
                juce::Thread::sleep(1);
            processor.getEngine().serviceMessageThread();
        }
    };
    // The earlier session: every file opened and counted once, then closed.
    if (state.range(0) == 1)
    {
        ReelboxProcessor processor;
        processor.setStateInformation(chunk.getData(), (int)chunk.getSize());
        pump(processor, [&] { return everyRowChecked(processor); });
    }

    double visibleMs = 0.0, completeMs = 0.0;
    for (auto _ : state)
    {
        DecodedLengthCache::shared().clear();
        if (state.range(0) == 0)
            PluginFolder::getSettingsStoreFile().deleteFile();
        ReelboxProcessor processor;
        const auto start = Clock::now();
        processor.setStateInformation(chunk.getData(), (int)chunk.getSize());
        pump(processor, [&] { return processor.getNumEntries() == numEntries; });
        visibleMs = millisecondsSince(start);
        pump(processor, [&] { return everyRowChecked(processor); });
        completeMs = millisecondsSince(start);
    }
    state.counters["list_visible_ms"] = visibleMs;
    state.counters["every_row_checked_ms"] = completeMs;
}
BENCHMARK(BM_ReopenSavedCompressedList)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(2);
