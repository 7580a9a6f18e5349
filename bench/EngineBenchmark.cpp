#include "engine/ReelboxEngine.h"
#include "support/AudioFixtures.h"
#include "support/PluginSandbox.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

// The engine's block against the bare JUCE chain it is built on (a file reader source into a
// resampler), both playing the same 44.1 kHz stereo WAV at a 48 kHz host and starting over at the
// file's end. The engine's own overhead is the difference between the two. CPU time is the calling
// thread's, the audio thread's: the engine's track loader may decode on its own thread what the
// block then copies (--benchmark_filter with MeasureProcessCPUTime shows the whole process).
namespace
{
constexpr double fileRate = 44100.0;
constexpr double hostRate = 48000.0;
constexpr int trackSeconds = 10;

// A 16-bit stereo sine of trackSeconds at 44.1 kHz in the benchmark's plug-in home (which keeps
// the plug-in folder away from the user's files while a processor lives); an invalid file on failure.
juce::File writeTrack(const sandbox::ScopedPluginHome& home)
{
    const auto file = home.getFolder().getChildFile("track.wav");
    const auto written = fixtures::writeAudioFile(
        file, fileRate, 2, (juce::int64)(trackSeconds * fileRate),
        [](int channel, juce::int64 sample)
        { return 0.5f * (float)std::sin(0.0627 * (double)(sample % (juce::int64)fileRate + 100 * channel)); },
        16);
    return written ? file : juce::File();
}

void BM_BareJuceChain(benchmark::State& state)
{
    const auto blockSize = (int)state.range(0);
    const sandbox::ScopedPluginHome home("reelbox-engine-bench-");
    const auto file = writeTrack(home);
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto* reader = formats.createReaderFor(file);
    if (reader == nullptr)
    {
        state.SkipWithError("cannot write the track");
        return;
    }

    juce::AudioFormatReaderSource fileSource(reader, true);
    juce::ResamplingAudioSource chain(&fileSource, false, 2);
    chain.setResamplingRatio(fileRate / hostRate);
    chain.prepareToPlay(blockSize, hostRate);
    const auto length = fileSource.getTotalLength();
    juce::AudioBuffer<float> buffer(2, blockSize);

    for (auto _ : state)
    {
        chain.getNextAudioBlock(juce::AudioSourceChannelInfo(buffer));
        if (fileSource.getNextReadPosition() >= length)
            fileSource.setNextReadPosition(0);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * blockSize);
}

// Loop mode without point B and no delay: at the end the engine starts over from the first sample,
// as the bare chain above does, so both do the same reading and resampling. A block that must be
// exact (as a bounce or the renderer runs it): what the block needs is decoded on this thread.
void BM_EngineProcessBlock(benchmark::State& state)
{
    const auto blockSize = (int)state.range(0);
    const juce::ScopedJuceInitialiser_GUI juce;
    const sandbox::ScopedPluginHome home("reelbox-engine-bench-");
    const auto file = writeTrack(home);

    ReelboxEngine engine;
    engine.getPlaylist().addFile(file);
    if (engine.getPlaylist().size() != 1)
    {
        state.SkipWithError("cannot write the track");
        return;
    }
    engine.getGapSeconds() = 0.0f;
    engine.getTransport().looping = true;
    engine.togglePlay();

    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    const ReelboxEngine::HostBlock host{(float)hostRate, false, nullptr};
    engine.render(buffer, midi, host); // opens the source, outside the measurement
    if (buffer.getMagnitude(0, 0, blockSize) == 0.0f)
    {
        state.SkipWithError("the track does not play");
        return;
    }

    for (auto _ : state)
    {
        engine.render(buffer, midi, host);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * blockSize);
}
} // namespace

BENCHMARK(BM_BareJuceChain)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_EngineProcessBlock)->Arg(64)->Arg(512)->Arg(4096);
