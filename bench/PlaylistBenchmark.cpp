/*
 * Google Benchmark cases time how a PlaylistEntry is made from a tagged WAV, and how SettingsStore
 * copes with a data.xml of storeSize elements: looking up known and new keys, making a key from a
 * path, loading, and saving after new elements were added. writeLargeStore writes that file as raw
 * XML text into a temporary folder, and each case loads it into its own SettingsStore. Set-up and
 * tear-down steps inside the loops sit between PauseTiming and ResumeTiming, so they stay out of
 * the figures.
 */
#include "engine/PlaylistEntry.h"
#include "media/SettingsStore.h"
#include "support/AudioFixtures.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int storeSize = 100000;

// Three seconds of 44.1 kHz stereo, tagged the way a user's library file would be.
bool writeTaggedWav(const juce::File& file)
{
    // 3 * 44100 frames at 44100 Hz is three seconds, and the sine's phase restarts every second
    // because its argument uses sample % 44100.
    return fixtures::writeAudioFile(
               file, 44100.0, 2, 3 * 44100,
               [](int, juce::int64 sample)
               { return 0.5f * (float)std::sin(0.0627 * (double)(sample % 44100)); },
               16) &&
           fixtures::writeTags(file, "A Title Of Ordinary Length", "Some Artist");
}

juce::String libraryPath(int index)
{
    // index % 500 spreads the paths over 500 artist folders, so index 12345 gives ".../Artist
    // 345/Track 12345.wav".
    return "/home/user/Music/Library/Artist " + juce::String(index % 500) + "/Track " + juce::String(index) +
           ".wav";
}

// data.xml with storeSize elements, as a long-used installation would have. Written as text:
// appending to an XmlElement walks its whole child list, which would make this set-up quadratic.
juce::File writeLargeStore(const juce::File& folder)
{
    juce::MemoryOutputStream text;
    text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<data>\n";
    // Each element is named by keyForPath of its path and gets cue i / 2 in integer division, so
    // element 7 gets cue 3.
    for (int i = 0; i < storeSize; ++i)
        text << "  <" << SettingsStore::keyForPath(libraryPath(i)) << " name=\"" << libraryPath(i)
             << "\" cue=\"" << juce::String(i / 2) << "\" p1=\"0.5\" p2=\"" << juce::String(i) << "\"/>\n";
    text << "</data>\n";

    const auto file = folder.getChildFile("data.xml");
    file.replaceWithData(text.getData(), text.getDataSize());
    return file;
}
} // namespace

static void BM_CreateEntryForTaggedWav(benchmark::State& state)
{
    const fixtures::TempFolder temp;
    const auto file = temp.folder.getChildFile("tagged.wav");
    if (!writeTaggedWav(file))
    {
        state.SkipWithError("could not write the tagged WAV");
        return;
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    SettingsStore store;
    const auto path = file.getFullPathName();
    // One entry is made before timing; if its title is empty, the tag was not read and the case is
    // skipped rather than timed.
    if (PlaylistEntry(PlaylistEntry::readFileInfo(path, formats), &store).getTitle().isEmpty())
    {
        state.SkipWithError("the tag was not read");
        return;
    }

    std::vector<std::unique_ptr<PlaylistEntry>> created;
    created.reserve(256);
    for (auto _ : state)
    {
        created.push_back(
            std::make_unique<PlaylistEntry>(PlaylistEntry::readFileInfo(path, formats), &store));
        // Entries are kept in batches of 256, which the reserve above holds without reallocating
        // inside the timed region.
        if (created.size() == 256)
        {
            // Deleting stores the points: not part of creating an entry.
            state.PauseTiming();
            created.clear();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_CreateEntryForTaggedWav)->Unit(benchmark::kMicrosecond);

static void BM_StoreLookupIn100kElements(benchmark::State& state)
{
    const fixtures::TempFolder temp;
    SettingsStore store;
    store.load(writeLargeStore(temp.folder));

    // Keys spread over the whole file, the last element included, so a linear walk would show.
    std::vector<juce::String> keys;
    // The loop steps down by 97 from 99999 to 89, which gives 1031 keys.
    for (int i = storeSize - 1; i >= 0; i -= 97)
        keys.push_back(SettingsStore::keyForPath(libraryPath(i)));

    size_t next = 0;
    for (auto _ : state)
    {
        auto points = store.lookup(keys[next]);
        benchmark::DoNotOptimize(points);
        // The index wraps to 0 after the last key, so the keys are cycled in the same order.
        next = next + 1 == keys.size() ? 0 : next + 1;
    }
    // The count stays at storeSize only if no lookup appended an element.
    if (store.getRoot().getNumChildElements() != storeSize)
        state.SkipWithError("a lookup missed an element");
}
BENCHMARK(BM_StoreLookupIn100kElements)->Unit(benchmark::kNanosecond);

// A file the store has never seen: its element is appended to the tree.
static void BM_StoreLookupOfNewFileIn100kElements(benchmark::State& state)
{
    const fixtures::TempFolder temp;
    SettingsStore store;
    store.load(writeLargeStore(temp.folder));

    // Paths from index storeSize on never appear in the written file, so every lookup here misses
    // and appends one element.
    int next = storeSize;
    for (auto _ : state)
    {
        state.PauseTiming();
        const auto key = SettingsStore::keyForPath(libraryPath(next++));
        state.ResumeTiming();
        auto points = store.lookup(key);
        benchmark::DoNotOptimize(points);
    }
}
// The tree grows by one element per iteration; the fixed 2000 iterations keep it at 102000
// elements at most.
BENCHMARK(BM_StoreLookupOfNewFileIn100kElements)->Iterations(2000)->Unit(benchmark::kMicrosecond);

static void BM_SettingsKeyForPath(benchmark::State& state)
{
    const auto path = libraryPath(12345);
    for (auto _ : state)
        benchmark::DoNotOptimize(SettingsStore::keyForPath(path));
}
BENCHMARK(BM_SettingsKeyForPath)->Unit(benchmark::kNanosecond);

static void BM_LoadStoreOf100kElements(benchmark::State& state)
{
    const fixtures::TempFolder temp;
    const auto file = writeLargeStore(temp.folder);
    for (auto _ : state)
    {
        SettingsStore store;
        store.load(file);
        benchmark::DoNotOptimize(store.getRoot().getNumChildElements());
    }
}
BENCHMARK(BM_LoadStoreOf100kElements)->Unit(benchmark::kMillisecond);

// Unloading after a session that added new files: the file is re-read and our new elements are
// merged into it.
static void BM_SaveAfterNewFilesIn100kStore(benchmark::State& state)
{
    const fixtures::TempFolder temp;
    const auto original = writeLargeStore(temp.folder);
    const auto file = temp.folder.getChildFile("shared.xml");
    const auto newFiles = (int)state.range(0);

    for (auto _ : state)
    {
        state.PauseTiming();
        // The untouched file is copied first in each iteration, because save rewrites the file it
        // is given and would otherwise merge into the previous iteration's output.
        original.copyFileTo(file);
        auto store = std::make_unique<SettingsStore>();
        store->load(file);
        for (int i = 0; i < newFiles; ++i)
        {
            const auto path = libraryPath(storeSize + i);
            // The lookup comes before store, matching the new-file lookup timed above.
            store->lookup(SettingsStore::keyForPath(path));
            store->store(SettingsStore::keyForPath(path), path, {1.0f, 0.0f, 0.0f});
        }
        state.ResumeTiming();

        benchmark::DoNotOptimize(store->save(file));

        state.PauseTiming();
        // The store is destroyed with timing paused, so only save is measured.
        store.reset();
        state.ResumeTiming();
    }
}
// Arg 100 and Arg 2000 set how many new elements are added before each save.
BENCHMARK(BM_SaveAfterNewFilesIn100kStore)->Arg(100)->Arg(2000)->Iterations(2)->Unit(benchmark::kMillisecond);
