#include "media/PlaylistFile.h"
#include "render/InputCollector.h"
#include "render/PlaylistRenderer.h"
#include "render/TextReport.h"

#include "support/AudioFixtures.h"

#include <benchmark/benchmark.h>

#include <memory>

// The renderer's work before and after the audio for a 10 000-entry playlist: reading every entry
// (checks, headers, tags, stored points) and writing the end-of-run table. Rendering itself is left
// out; both parts used to grow faster than the playlist. Warm cache.
namespace
{
constexpr int numEntries = 10000;

class PlaylistFolder
{
public:
    static const PlaylistFolder& get()
    {
        static const PlaylistFolder folder;
        return folder;
    }

    fixtures::TempFolder temp;
    const juce::File& root = temp.folder;
    juce::File playlist;
    bool ok = true;

private:
    PlaylistFolder()
    {
        ok = root.isDirectory();
        // One short silent file, copied: writing 10 000 through the encoder would only slow the set-up.
        const auto first = root.getChildFile("Track 1.wav");
        ok = ok && fixtures::writeAudioFile(first, 44100.0, 2, 441, fixtures::constant(0.0f), 16);
        juce::MemoryBlock wavBytes;
        ok = ok && first.loadFileAsData(wavBytes);
        juce::StringArray paths;
        for (int i = 0; i < numEntries && ok; ++i)
        {
            const auto file = root.getChildFile("Track " + juce::String(i + 1) + ".wav");
            ok = file.replaceWithData(wavBytes.getData(), wavBytes.getSize());
            paths.add(file.getFullPathName());
        }
        playlist = root.getChildFile("list.xml");
        ok = ok && PlaylistFile::save(playlist, paths);
    }
};
} // namespace

static void BM_RenderLoadAndReport(benchmark::State& state)
{
    const auto& folder = PlaylistFolder::get();
    if (!folder.ok)
    {
        state.SkipWithError("could not write the playlist");
        return;
    }
    const juce::ScopedJuceInitialiser_GUI juce;
    const std::atomic<int> noSignal{0};
    size_t reportBytes = 0;

    for (auto _ : state)
    {
        ReelboxEngine engine(SettingsStore::Access::readOnly);
        InputCollector inputs(engine, folder.root.getChildFile("out.wav"), noSignal);
        if (inputs.collect({folder.playlist.getFullPathName()}).isNotEmpty() ||
            engine.getPlaylist().size() != numEntries)
            state.SkipWithError("the playlist did not load whole");

        PlaylistRenderer::Result result;
        for (int i = 0; i < engine.getPlaylist().size(); ++i)
        {
            auto* entry = engine.getPlaylist().get(i);
            result.tracks.push_back(
                {entry->getPath(), entry->getTitle(), entry->getArtist(), i * 512LL, 512});
        }
        reportBytes = 0;
        TextReport::write(result, 48000.0, folder.root.getChildFile("out.wav"),
                          [&reportBytes](const juce::String& line)
                          { reportBytes += line.getNumBytesAsUTF8() + 1; });
    }
    state.counters["report_bytes"] = (double)reportBytes;
    state.SetItemsProcessed(state.iterations() * numEntries);
}
BENCHMARK(BM_RenderLoadAndReport)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
