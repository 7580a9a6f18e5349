#include "media/PlaylistFile.h"
#include "support/AudioFixtures.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
constexpr int listLines = 100000;

// A long list exported by another player: one absolute path per line, with accented names, in
// Latin-1 or in UTF-8. Written once per run.
juce::File writeLongList(const juce::File& folder, bool latin1)
{
    const std::string accent = latin1 ? "\xe9" : "\xc3\xa9";
    std::string text = "#EXTM3U\n";
    for (int i = 0; i < listLines; ++i)
        text += "#EXTINF:180,Artist - Title\n/home/user/Music/Caf" + accent + " " + std::to_string(i % 500) +
                "/Track " + std::to_string(i) + ".flac\n";
    const auto file = folder.getChildFile(latin1 ? "long.m3u" : "long.m3u8");
    file.replaceWithData(text.data(), text.size());
    return file;
}

void loadLongList(benchmark::State& state, bool latin1)
{
    const fixtures::TempFolder temp;
    const auto list = writeLongList(temp.folder, latin1);
    for (auto _ : state)
    {
        juce::StringArray paths;
        PlaylistFile::load(list, paths);
        if (paths.size() != listLines)
            state.SkipWithError("the list lost entries");
        benchmark::DoNotOptimize(paths);
    }
}
} // namespace

// Goal: each under a second, Latin-1 as fast as UTF-8.
static void BM_LoadLatin1M3uOf100kLines(benchmark::State& state)
{
    loadLongList(state, true);
}
BENCHMARK(BM_LoadLatin1M3uOf100kLines)->Unit(benchmark::kMillisecond);

static void BM_LoadM3u8Of100kLines(benchmark::State& state)
{
    loadLongList(state, false);
}
BENCHMARK(BM_LoadM3u8Of100kLines)->Unit(benchmark::kMillisecond);
