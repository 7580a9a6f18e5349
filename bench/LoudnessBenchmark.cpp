#include "media/AudioFileGuard.h"
#include "media/LoudnessMeter.h"
#include "media/ReelboxFormats.h"
#include "support/AudioFixtures.h"
#include "support/PluginSandbox.h"

#include <benchmark/benchmark.h>

#include <cmath>

// The background loudness analysis of one stereo file (integrated loudness and true peak through
// libebur128, the file decoded through our readers), one benchmark per format. The counter
// x_realtime is the file's duration over the time one measurement took: the goal is at least 100.
// The files are 60 seconds of music-like material (two detuned tones with a swell and some noise)
// at 44.1 kHz (Opus: 48 kHz), written once into the benchmark's own folder; decoding starts cold
// for each measurement but reads from the page cache. BM_LoudnessDecodingAlone shows how much of
// it the format's decoder takes.
namespace
{
constexpr double seconds = 60.0;

fixtures::SampleGenerator material(double rate)
{
    return [rate](int channel, juce::int64 i)
    {
        const auto t = (double)i / rate;
        const auto swell = 0.3 + 0.2 * std::sin(0.5 * t);
        const auto noise = (double)((i * 1103515245 + 12345 + channel) & 0xffff) / 65536.0 - 0.5;
        return (float)(swell * (0.6 * std::sin(juce::MathConstants<double>::twoPi * (220.0 + channel) * t) +
                                0.3 * std::sin(juce::MathConstants<double>::twoPi * 331.0 * t)) +
                       0.05 * noise);
    };
}

juce::File materialFile(const char* extension)
{
    static const sandbox::ScopedPluginHome home("reelbox-bench-loudness-");
    const auto rate = juce::String(extension) == "opus" ? 48000.0 : 44100.0;
    const auto file = home.getFolder().getChildFile(juce::String("material.") + extension);
    if (!file.existsAsFile() &&
        !fixtures::writeAudioFile(file, rate, 2, (juce::int64)(seconds * rate), material(rate), 16))
        return {};
    // The plug-in counts a compressed file's length when the file is added, so the analyzer opens
    // it with the length known: counted here once, outside the timing.
    juce::AudioFormatManager formats;
    ReelboxFormats::registerAll(formats);
    AudioFileGuard::createCheckedReader(formats, file);
    return file;
}

void BM_LoudnessAnalysis(benchmark::State& state, const char* extension)
{
    const auto file = materialFile(extension);
    if (file == juce::File())
    {
        state.SkipWithError("could not write the file");
        return;
    }

    juce::AudioFormatManager formats;
    ReelboxFormats::registerAll(formats);
    double lufs = 0.0;
    for (auto _ : state)
    {
        const auto result = LoudnessMeter::measureFile(formats, file);
        if (!result.measured)
        {
            state.SkipWithError("not measured");
            return;
        }
        lufs = result.integratedLufs;
    }
    state.counters["lufs"] = lufs;
    state.counters["x_realtime"] =
        benchmark::Counter(seconds * (double)state.iterations(), benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK_CAPTURE(BM_LoudnessAnalysis, wav16, "wav")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_LoudnessAnalysis, aiff16, "aif")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_LoudnessAnalysis, flac, "flac")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_LoudnessAnalysis, ogg, "ogg")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_LoudnessAnalysis, opus, "opus")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_LoudnessAnalysis, mp3, "mp3")->Unit(benchmark::kMillisecond)->UseRealTime();

namespace
{
// The decoding alone, as the analysis reads (the checked reader, chunk by chunk): the ceiling that
// the format's decoder puts on the analysis.
void BM_LoudnessDecodingAlone(benchmark::State& state, const char* extension)
{
    const auto file = materialFile(extension);
    juce::AudioFormatManager formats;
    ReelboxFormats::registerAll(formats);
    juce::AudioBuffer<float> chunk(2, 16384);
    for (auto _ : state)
    {
        auto reader = AudioFileGuard::createCheckedReader(formats, file);
        if (reader == nullptr)
        {
            state.SkipWithError("not readable");
            return;
        }
        for (juce::int64 position = 0; position < reader->lengthInSamples; position += chunk.getNumSamples())
            reader->read(
                &chunk, 0,
                (int)juce::jmin((juce::int64)chunk.getNumSamples(), reader->lengthInSamples - position),
                position, true, true);
    }
    state.counters["x_realtime"] =
        benchmark::Counter(seconds * (double)state.iterations(), benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK_CAPTURE(BM_LoudnessDecodingAlone, wav16, "wav")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_LoudnessDecodingAlone, opus, "opus")->Unit(benchmark::kMillisecond)->UseRealTime();
