#include "plugin/ReplayProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

// The engine's processBlock against the bare JUCE chain it is built on (a file reader source into a
// resampler), both playing the same 44.1 kHz stereo WAV at a 48 kHz host and starting over at the
// file's end. The engine's own overhead is the difference between the two.
namespace
{
constexpr double fileRate = 44100.0;
constexpr double hostRate = 48000.0;
constexpr int trackSeconds = 10;

// The plug-in folder (data.xml, midi.map) goes to a folder of our own while a processor lives, so
// the user's files are never touched; the track is written there too.
class EngineBenchHome
{
public:
    EngineBenchHome()
        : folder(juce::File::getSpecialLocation(juce::File::tempDirectory)
                     .getNonexistentChildFile("reelbox-engine-bench-", "", false))
    {
        folder.getChildFile("config").createDirectory();
        remember("HOME", oldHome, hadHome);
        remember("XDG_CONFIG_HOME", oldConfig, hadConfig);
        setenv("HOME", folder.getFullPathName().toRawUTF8(), 1);
        setenv("XDG_CONFIG_HOME", folder.getChildFile("config").getFullPathName().toRawUTF8(), 1);
    }

    ~EngineBenchHome()
    {
        restore("HOME", oldHome, hadHome);
        restore("XDG_CONFIG_HOME", oldConfig, hadConfig);
        folder.deleteRecursively();
    }

    // A 16-bit stereo sine of trackSeconds at 44.1 kHz; an invalid file on failure.
    juce::File writeTrack() const
    {
        const auto file = folder.getChildFile("track.wav");
        auto stream = std::make_unique<juce::FileOutputStream>(file);
        if (!stream->openedOk())
            return {};
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(stream.get(), fileRate, 2, 16, {}, 0));
        if (writer == nullptr)
            return {};
        stream.release();

        juce::AudioBuffer<float> second(2, (int)fileRate);
        for (int i = 0; i < second.getNumSamples(); ++i)
            for (int channel = 0; channel < 2; ++channel)
                second.setSample(channel, i, 0.5f * (float)std::sin(0.0627 * (i + 100 * channel)));
        for (int s = 0; s < trackSeconds; ++s)
            if (!writer->writeFromAudioSampleBuffer(second, 0, second.getNumSamples()))
                return {};
        return file;
    }

private:
    static void remember(const char* name, std::string& value, bool& had)
    {
        const auto* current = std::getenv(name);
        had = current != nullptr;
        value = had ? current : "";
    }

    static void restore(const char* name, const std::string& value, bool had)
    {
        if (had)
            setenv(name, value.c_str(), 1);
        else
            unsetenv(name);
    }

    juce::File folder;
    std::string oldHome, oldConfig;
    bool hadHome = false, hadConfig = false;
};

void BM_BareJuceChain(benchmark::State& state)
{
    const auto blockSize = (int)state.range(0);
    const EngineBenchHome home;
    const auto file = home.writeTrack();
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
    const EngineBenchHome home;
    const auto file = home.writeTrack();

    ReplayProcessor processor;
    processor.setRateAndBufferSizeDetails(hostRate, blockSize);
    processor.addFile(file);
    if (processor.getNumEntries() != 1)
    {
        state.SkipWithError("cannot write the track");
        return;
    }
    processor.setParameterValue(ReplayProcessor::delayParameterIndex, 0.0f);
    processor.looping = true;
    processor.togglePlay();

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
