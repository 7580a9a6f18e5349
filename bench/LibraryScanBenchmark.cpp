#include "engine/FolderScanJob.h"
#include "engine/ReelboxEngine.h"
#include "support/AudioFixtures.h"
#include "support/PluginSandbox.h"

#include <benchmark/benchmark.h>

#include <memory>

// A large library met for the first time: one folder of 20 000 files that the settings store has
// never seen, added as +PATH adds a folder, with the store growing from empty. Every new file adds
// an element to the store, so this is where a store whose appends walk the whole element list
// shows. Files per second of wall-clock time, warm cache.
namespace
{
constexpr int numFiles = 20000;

class SilentLogger : public juce::Logger
{
    void logMessage(const juce::String&) override {}
};

// A short mono WAV per file, written once per run and read once before any measurement.
class LargeFolder
{
public:
    static const LargeFolder& get()
    {
        static const LargeFolder folder;
        return folder;
    }

    fixtures::TempFolder temp;
    const juce::File& root = temp.folder;
    bool ok = true;

private:
    LargeFolder()
    {
        ok = root.isDirectory();
        const auto sawtooth = [](int, juce::int64 sample) { return (float)(sample % 100) / 200.0f; };
        for (int i = 0; i < numFiles && ok; ++i)
            ok = fixtures::writeAudioFile(root.getChildFile("Track " + juce::String(i + 1) + ".wav"), 44100.0,
                                          1, 441, sawtooth, 16);

        for (const auto& entry : juce::RangedDirectoryIterator(root, false, "*.wav"))
        {
            juce::MemoryBlock bytes;
            entry.getFile().loadFileAsData(bytes);
        }
    }
};
} // namespace

static void BM_ScanNewFilesIntoEmptyStore(benchmark::State& state)
{
    const auto& folder = LargeFolder::get();
    if (!folder.ok)
    {
        state.SkipWithError("could not write the folder");
        return;
    }
    const juce::ScopedJuceInitialiser_GUI juce;
    const sandbox::ScopedPluginHome home("reelbox-library-bench-home-");
    SilentLogger silent;
    juce::Logger::setCurrentLogger(&silent);

    for (auto _ : state)
    {
        state.PauseTiming();
        // No store at all: the scan grows it from empty.
        sandbox::resetPluginFolder();
        auto engine = std::make_unique<ReelboxEngine>();
        state.ResumeTiming();

        auto& job = FolderScanJob::addInBackground(*engine, {folder.root});
        job.waitForWorker(600000);
        job.appendReadEntries();

        state.PauseTiming();
        if (engine->getPlaylist().size() != numFiles)
            state.SkipWithError("the scan did not add every file");
        engine.reset();
        state.ResumeTiming();
    }
    juce::Logger::setCurrentLogger(nullptr);
    state.SetItemsProcessed(state.iterations() * numFiles);
}
BENCHMARK(BM_ScanNewFilesIntoEmptyStore)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
