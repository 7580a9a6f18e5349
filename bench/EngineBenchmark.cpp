#include "plugin/ReelboxProcessor.h"
#include "support/AudioFixtures.h"
#include "support/PluginSandbox.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

// The engine's processBlock against the bare JUCE chain it is built on (a file reader source into a
// resampler), both playing the same 44.1 kHz stereo WAV at a 48 kHz host and starting over at the
// file's end. The engine's own overhead is the difference between the two.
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
// as the bare chain above does, so both do the same reading and resampling.
void BM_EngineProcessBlock(benchmark::State& state)
{
    const auto blockSize = (int)state.range(0);
    const juce::ScopedJuceInitialiser_GUI juce; // the processor's timer needs a message manager
    const sandbox::ScopedPluginHome home("reelbox-engine-bench-");
    const auto file = writeTrack(home);

    ReelboxProcessor processor;
    processor.setRateAndBufferSizeDetails(hostRate, blockSize);
    processor.addFile(file);
    if (processor.getNumEntries() != 1)
    {
        state.SkipWithError("cannot write the track");
        return;
    }
    processor.setParameterValue(ReelboxProcessor::delayParameterIndex, 0.0f);
    processor.looping = true;
    processor.getEngine().togglePlay();

    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi); // opens the source, outside the measurement

    for (auto _ : state)
    {
        processor.processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * blockSize);
}
} // namespace

BENCHMARK(BM_BareJuceChain)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_EngineProcessBlock)->Arg(64)->Arg(512)->Arg(4096);
