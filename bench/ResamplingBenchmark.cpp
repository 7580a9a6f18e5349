#include "engine/ReelboxEngine.h"
#include "media/ReelboxFormats.h"
#include "streaming/TrackStream.h"
#include "support/AudioFixtures.h"
#include "support/PluginSandbox.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <vector>

// How transparent each resampling quality is, measured on what the engine plays offline (the
// renderer's path: the engine rendering block by block, the tone read from a 32-bit float WAV file),
// and how fast the loader decodes and converts at High quality.
//
// BM_ToneThroughEngine: a -6 dBFS tone converted up (44.1 -> 48 kHz) or down (48 -> 44.1 kHz). One
// second of output, a quarter of a second after the start, is fitted by least squares with the
// tone's exact frequency: what is left is THD+N; with the harmonics below Nyquist fitted too, what
// is left is the noise of SNR. The 23 kHz case converts a tone above the new Nyquist frequency
// down: all that comes out is alias and leakage, counted against the tone's own level.
//
// BM_LoaderDecodeAndHighResample: a 30-second stereo file of each format decoded and converted into
// host-rate blocks exactly as the track loader makes them (TrackStream::produceToward on one run);
// the counter is the real-time factor of one stream.
namespace
{
constexpr double toneLevel = 0.5;
constexpr int engineBlock = 512;

struct ToneCase
{
    const char* name;
    double frequency;
    double fileRate;
    double hostRate;
};

const ToneCase toneCases[] = {
    {"up_1k", 1000.0, 44100.0, 48000.0},      {"up_10k", 10000.0, 44100.0, 48000.0},
    {"up_18k", 18000.0, 44100.0, 48000.0},    {"down_1k", 1000.0, 48000.0, 44100.0},
    {"down_10k", 10000.0, 48000.0, 44100.0},  {"down_18k", 18000.0, 48000.0, 44100.0},
    {"alias_23k", 23000.0, 48000.0, 44100.0},
};

const ResamplingQuality qualities[] = {ResamplingQuality::standard, ResamplingQuality::high,
                                       ResamplingQuality::veryHigh};

// Least-squares fit of sines and cosines at the given frequencies (and a constant); returns the
// residual's mean power.
double residualPower(const std::vector<double>& x, double rate, const std::vector<double>& frequencies)
{
    const auto numBasis = 1 + 2 * frequencies.size();
    std::vector<std::vector<double>> basis(numBasis, std::vector<double>(x.size()));
    for (size_t i = 0; i < x.size(); ++i)
    {
        basis[0][i] = 1.0;
        for (size_t k = 0; k < frequencies.size(); ++k)
        {
            const auto phase = juce::MathConstants<double>::twoPi * frequencies[k] * (double)i / rate;
            basis[1 + 2 * k][i] = std::sin(phase);
            basis[2 + 2 * k][i] = std::cos(phase);
        }
    }
    // Normal equations, solved by Gaussian elimination (the basis is small and well conditioned).
    std::vector<std::vector<double>> a(numBasis, std::vector<double>(numBasis + 1, 0.0));
    for (size_t r = 0; r < numBasis; ++r)
    {
        for (size_t c = 0; c < numBasis; ++c)
            for (size_t i = 0; i < x.size(); ++i)
                a[r][c] += basis[r][i] * basis[c][i];
        for (size_t i = 0; i < x.size(); ++i)
            a[r][numBasis] += basis[r][i] * x[i];
    }
    for (size_t p = 0; p < numBasis; ++p)
    {
        size_t best = p;
        for (size_t r = p + 1; r < numBasis; ++r)
            if (std::abs(a[r][p]) > std::abs(a[best][p]))
                best = r;
        std::swap(a[p], a[best]);
        for (size_t r = 0; r < numBasis; ++r)
            if (r != p)
            {
                const auto f = a[r][p] / a[p][p];
                for (size_t c = p; c <= numBasis; ++c)
                    a[r][c] -= f * a[p][c];
            }
    }
    double power = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        double fitted = 0.0;
        for (size_t k = 0; k < numBasis; ++k)
            fitted += a[k][numBasis] / a[k][k] * basis[k][i];
        power += (x[i] - fitted) * (x[i] - fitted);
    }
    return power / (double)x.size();
}

double decibels(double powerRatio)
{
    return 10.0 * std::log10(std::max(powerRatio, 1e-30));
}

// The left channel the engine plays from the file's start, offline.
std::vector<double> playThroughEngine(const ToneCase& tone, ResamplingQuality quality, double seconds)
{
    const sandbox::ScopedPluginHome home{"reelbox-resampling-bench-"};
    const auto file = home.getFolder().getChildFile("tone.wav");
    fixtures::writeAudioFile(
        file, tone.fileRate, 2, (juce::int64)(tone.fileRate * (seconds + 0.5)),
        [&tone](int, juce::int64 index)
        {
            return (float)(toneLevel * std::sin(juce::MathConstants<double>::twoPi * tone.frequency *
                                                (double)index / tone.fileRate));
        },
        32);

    ReelboxEngine engine;
    engine.setResamplingQuality(quality);
    engine.getPlaylist().addFile(file);
    engine.getTransport().stopped = false;
    const ReelboxEngine::HostBlock host{(float)tone.hostRate, false, nullptr};

    std::vector<double> played;
    juce::AudioBuffer<float> buffer(2, engineBlock);
    juce::MidiBuffer midi;
    while ((double)played.size() < seconds * tone.hostRate)
    {
        engine.render(buffer, midi, host);
        for (int i = 0; i < engineBlock; ++i)
            played.push_back(buffer.getSample(0, i));
    }
    return played;
}

void BM_ToneThroughEngine(benchmark::State& state)
{
    const auto quality = qualities[state.range(0)];
    const auto& tone = toneCases[state.range(1)];
    state.SetLabel((toText(quality) + " " + tone.name).toRawUTF8());

    for (auto _ : state)
    {
        const auto played = playThroughEngine(tone, quality, 1.3);
        const std::vector<double> window(played.begin() + (long)(0.25 * tone.hostRate),
                                         played.begin() + (long)(1.25 * tone.hostRate));
        const auto signalPower = toneLevel * toneLevel / 2.0;
        if (tone.frequency > tone.hostRate / 2.0)
        {
            double power = 0.0;
            for (const auto x : window)
                power += x * x;
            state.counters["alias_dB"] = decibels(power / (double)window.size() / signalPower);
            continue;
        }

        std::vector<double> harmonics{tone.frequency};
        state.counters["THDN_dB"] = decibels(residualPower(window, tone.hostRate, harmonics) / signalPower);
        for (int k = 2; k <= 5 && k * tone.frequency < tone.hostRate / 2.0; ++k)
            harmonics.push_back(k * tone.frequency);
        state.counters["SNR_dB"] = -decibels(residualPower(window, tone.hostRate, harmonics) / signalPower);
    }
}

void toneArguments(benchmark::internal::Benchmark* benchmark)
{
    for (int quality = 0; quality < 3; ++quality)
        for (int tone = 0; tone < (int)std::size(toneCases); ++tone)
            benchmark->Args({quality, tone});
}

//==================================================================================================
struct FormatCase
{
    const char* extension;
    double fileRate;
    double hostRate;
};

// Opus exists at 48 kHz only: it is converted down.
const FormatCase formatCases[] = {
    {"wav", 44100.0, 48000.0},  {"flac", 44100.0, 48000.0}, {"ogg", 44100.0, 48000.0},
    {"opus", 48000.0, 44100.0}, {"mp3", 44100.0, 48000.0},
};

void BM_LoaderDecodeAndHighResample(benchmark::State& state)
{
    const auto& format = formatCases[state.range(0)];
    constexpr double seconds = 30.0;
    state.SetLabel(format.extension);

    const sandbox::ScopedPluginHome home{"reelbox-resampling-bench-"};
    const auto file = home.getFolder().getChildFile(juce::String("music.") + format.extension);
    const auto written = fixtures::writeAudioFile(
        file, format.fileRate, 2, (juce::int64)(format.fileRate * seconds),
        [&format](int channel, juce::int64 index)
        {
            const auto t = (double)index / format.fileRate;
            return (
                float)(0.3 * std::sin(juce::MathConstants<double>::twoPi * (220.0 + 110.0 * channel) * t) +
                       0.1 *
                           std::sin(juce::MathConstants<double>::twoPi * 3520.0 * t * (1.0 + 0.1 * channel)));
        },
        16);
    if (!written)
    {
        state.SkipWithError("cannot write the file");
        return;
    }
    juce::AudioFormatManager formats;
    ReelboxFormats::registerAll(formats);

    double best = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        auto stream = TrackStream::open(formats, file.getFullPathName(), 1, (float)format.hostRate,
                                        engineBlock, ResamplingQuality::high);
        auto* run = stream != nullptr ? stream->addRun(0) : nullptr;
        if (run == nullptr)
        {
            state.SkipWithError("cannot open the file");
            return;
        }
        for (int block = 0; block < run->getNumBlocks(); ++block)
        {
            // Each block is evicted once made, as the loader does behind the play position.
            delete stream->produceToward(*run, block, new TrackStream::Block);
            delete run->evict(block);
        }
        const auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const auto audioSeconds = (double)stream->getTotalLength() / format.fileRate;
        best = std::max(best, audioSeconds / elapsed);
    }
    state.counters["realtime_factor"] = best;
}
} // namespace

BENCHMARK(BM_ToneThroughEngine)->Apply(toneArguments)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoaderDecodeAndHighResample)->DenseRange(0, 4)->Iterations(3)->Unit(benchmark::kMillisecond);
