#include "plugin/ReplayProcessor.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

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

    ~LargeFolder() { root.deleteRecursively(); }

    juce::File root;
    bool ok = true;

private:
    LargeFolder()
        : root(juce::File::getSpecialLocation(juce::File::tempDirectory)
                   .getNonexistentChildFile("reelbox-library-bench-", "", false))
    {
        ok = root.createDirectory().wasOk();
        juce::WavAudioFormat wav;
        juce::AudioBuffer<float> block(1, 441);
        for (int i = 0; i < block.getNumSamples(); ++i)
            block.setSample(0, i, (float)(i % 100) / 200.0f);

        for (int i = 0; i < numFiles && ok; ++i)
        {
            const auto file = root.getChildFile("Track " + juce::String(i + 1) + ".wav");
            auto stream = std::make_unique<juce::FileOutputStream>(file);
            std::unique_ptr<juce::AudioFormatWriter> writer(
                stream->openedOk() ? wav.createWriterFor(stream.get(), 44100.0, 1, 16, {}, 0) : nullptr);
            ok = writer != nullptr;
            if (ok)
            {
                stream.release();
                ok = writer->writeFromAudioSampleBuffer(block, 0, block.getNumSamples());
            }
        }

        for (const auto& entry : juce::RangedDirectoryIterator(root, false, "*.wav"))
        {
            juce::MemoryBlock bytes;
            entry.getFile().loadFileAsData(bytes);
        }
    }
};

// HOME and XDG_CONFIG_HOME point at a folder of our own, so the user's data.xml is never touched.
class ScopedHome
{
public:
    ScopedHome()
        : folder(juce::File::getSpecialLocation(juce::File::tempDirectory)
                     .getNonexistentChildFile("reelbox-library-bench-home-", "", false))
    {
        folder.getChildFile("config").createDirectory();
        for (const char* name : {"HOME", "XDG_CONFIG_HOME"})
        {
            const auto* value = std::getenv(name);
            saved.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
        }
        setenv("HOME", folder.getFullPathName().toRawUTF8(), 1);
        setenv("XDG_CONFIG_HOME", folder.getChildFile("config").getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedHome()
    {
        for (const auto& [name, value] : saved)
        {
            if (value.has_value())
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        folder.deleteRecursively();
    }

    // Empties the plug-in folder, so the next processor starts with no store at all.
    void forgetStore() const { folder.getChildFile("config").deleteRecursively(); }

private:
    juce::File folder;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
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
    const ScopedHome home;
    SilentLogger silent;
    juce::Logger::setCurrentLogger(&silent);

    for (auto _ : state)
    {
        state.PauseTiming();
        home.forgetStore();
        auto processor = std::make_unique<ReplayProcessor>();
        state.ResumeTiming();

        processor->addDirectory(folder.root);

        state.PauseTiming();
        if (processor->getNumEntries() != numFiles)
            state.SkipWithError("the scan did not add every file");
        processor.reset();
        state.ResumeTiming();
    }
    juce::Logger::setCurrentLogger(nullptr);
    state.SetItemsProcessed(state.iterations() * numFiles);
}
BENCHMARK(BM_ScanNewFilesIntoEmptyStore)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
