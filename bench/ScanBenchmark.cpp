#include "engine/FolderScanJob.h"
#include "engine/PlaylistEntry.h"
#include "engine/ReelboxEngine.h"
#include "media/DirectoryScanner.h"
#include "media/SettingsStore.h"
#include "support/AudioFixtures.h"
#include "support/PluginSandbox.h"

#include <benchmark/benchmark.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <memory>

// The cost of adding a folder tree, and where it goes: the ordered listing alone, TagLib's tag
// reading and the audio reader's opening (the two file openings of every new entry), a whole
// entry's creation, and the whole folder scan as +PATH runs it (FolderScanJob). Files per second of
// wall-clock time (the listing runs on the searcher thread), warm cache.
namespace
{
constexpr int numFolders = 100;
constexpr int filesPerFolder = 20;

// Swallows the scan's "Added ..." lines so that the figures do not include a terminal.
class SilentLogger : public juce::Logger
{
    void logMessage(const juce::String&) override {}
};

struct ScopedSilentLog
{
    ScopedSilentLog() { juce::Logger::setCurrentLogger(&logger); }
    ~ScopedSilentLog() { juce::Logger::setCurrentLogger(nullptr); }
    SilentLogger logger;
};

bool writeSmallTaggedWav(const juce::File& file, int index)
{
    return fixtures::writeAudioFile(
               file, 44100.0, 1, 4410,
               [index](int, juce::int64 sample) { return (float)((sample + index) % 100) / 200.0f; }, 16) &&
           fixtures::writeTags(file, "Title " + juce::String(index), "Some Artist");
}

// numFolders folders of filesPerFolder tagged WAV files, made once per run and read once before
// any measurement so that every figure is a warm-cache one.
class ScanTree
{
public:
    static const ScanTree& get()
    {
        static const ScanTree tree;
        return tree;
    }

    fixtures::TempFolder temp;
    const juce::File& root = temp.folder;
    juce::StringArray paths;
    bool ok = true;

private:
    ScanTree()
    {
        for (int folder = 0; folder < numFolders && ok; ++folder)
        {
            const auto dir = root.getChildFile("Album " + juce::String(folder + 1));
            ok = dir.createDirectory().wasOk();
            for (int i = 0; i < filesPerFolder && ok; ++i)
            {
                const auto file = dir.getChildFile("Track " + juce::String(i + 1) + ".wav");
                ok = writeSmallTaggedWav(file, folder * filesPerFolder + i);
                paths.add(file.getFullPathName());
            }
        }

        for (const auto& path : paths)
        {
            juce::MemoryBlock bytes;
            juce::File(path).loadFileAsData(bytes);
        }
    }
};

bool treeReady(benchmark::State& state)
{
    if (ScanTree::get().ok)
        return true;
    state.SkipWithError("could not write the scan tree");
    return false;
}
} // namespace

// Listing only: one DirectoryContentsList per folder on the searcher thread, sorted, walked.
static void BM_ScanListing(benchmark::State& state)
{
    if (!treeReady(state))
        return;
    const auto& tree = ScanTree::get();
    const ScopedSilentLog silence;

    for (auto _ : state)
    {
        int files = 0;
        DirectoryScanner scanner;
        scanner.scan(tree.root, [&files](const juce::File&) { ++files; });
        benchmark::DoNotOptimize(files);
    }
    state.SetItemsProcessed(state.iterations() * tree.paths.size());
}
BENCHMARK(BM_ScanListing)->Unit(benchmark::kMillisecond)->UseRealTime();

// One folder of 5000 (empty) files, listing only: the framework's DirectoryContentsList re-sorts
// itself after every item it adds and took longer than the 100-second limit for such a folder.
static void BM_ScanListingLargeFolder(benchmark::State& state)
{
    constexpr int numFiles = 5000;
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getNonexistentChildFile("reelbox-scan-bench-large-", "", false);
    folder.createDirectory();
    for (int i = 0; i < numFiles; ++i)
        folder.getChildFile("Track " + juce::String(i + 1) + ".wav").create();
    const ScopedSilentLog silence;

    for (auto _ : state)
    {
        int files = 0;
        DirectoryScanner scanner;
        scanner.scan(folder, [&files](const juce::File&) { ++files; });
        if (files != numFiles)
            state.SkipWithError("the listing lost files");
    }
    state.SetItemsProcessed(state.iterations() * numFiles);
    folder.deleteRecursively();
}
BENCHMARK(BM_ScanListingLargeFolder)->Unit(benchmark::kMillisecond)->UseRealTime();

// What PlaylistEntry does with TagLib for every accepted file.
static void BM_ScanTagReading(benchmark::State& state)
{
    if (!treeReady(state))
        return;
    const auto& tree = ScanTree::get();

    for (auto _ : state)
    {
        for (const auto& path : tree.paths)
        {
            TagLib::FileRef ref(path.toRawUTF8(), true, TagLib::AudioProperties::Average);
            if (!ref.isNull() && ref.tag() != nullptr)
                benchmark::DoNotOptimize(ref.tag()->title().size() + ref.tag()->artist().size());
        }
    }
    state.SetItemsProcessed(state.iterations() * tree.paths.size());
}
BENCHMARK(BM_ScanTagReading)->Unit(benchmark::kMillisecond)->UseRealTime();

// The temporary reader every new entry opens for its length and sample rate.
static void BM_ScanReaderCreation(benchmark::State& state)
{
    if (!treeReady(state))
        return;
    const auto& tree = ScanTree::get();
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    for (auto _ : state)
    {
        for (const auto& path : tree.paths)
        {
            std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(juce::File(path)));
            benchmark::DoNotOptimize(reader.get());
        }
    }
    state.SetItemsProcessed(state.iterations() * tree.paths.size());
}
BENCHMARK(BM_ScanReaderCreation)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both file openings together with the stored-settings lookup, as PlaylistEntry does them.
static void BM_ScanEntryCreation(benchmark::State& state)
{
    if (!treeReady(state))
        return;
    const auto& tree = ScanTree::get();
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    SettingsStore store;

    for (auto _ : state)
    {
        for (const auto& path : tree.paths)
        {
            const PlaylistEntry entry(PlaylistEntry::readFileInfo(path, formats), &store);
            benchmark::DoNotOptimize(entry.getLength());
        }
    }
    state.SetItemsProcessed(state.iterations() * tree.paths.size());
}
BENCHMARK(BM_ScanEntryCreation)->Unit(benchmark::kMillisecond)->UseRealTime();

// Everything: listing, name test, reading each file on the scan's thread, entry creation (stored
// settings), appending.
static void BM_ScanAddDirectory(benchmark::State& state)
{
    if (!treeReady(state))
        return;
    const auto& tree = ScanTree::get();
    const juce::ScopedJuceInitialiser_GUI juce;
    // The plug-in folder (data.xml and friends) goes to a folder of our own while an engine lives.
    const sandbox::ScopedPluginHome home("reelbox-scan-bench-home-");
    const ScopedSilentLog silence;
    ReelboxEngine engine;

    for (auto _ : state)
    {
        auto& job = FolderScanJob::addInBackground(engine, {tree.root});
        job.waitForWorker(600000);
        job.appendReadEntries();

        state.PauseTiming();
        if (engine.getPlaylist().size() != tree.paths.size())
            state.SkipWithError("the scan did not add every file");
        engine.getPlaylist().clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * tree.paths.size());
}
BENCHMARK(BM_ScanAddDirectory)->Unit(benchmark::kMillisecond)->UseRealTime();
