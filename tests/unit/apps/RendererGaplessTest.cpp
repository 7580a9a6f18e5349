// Track ends as the renderer writes them: the next track starts exactly the gap after the last
// sample of the one before, whatever the engine's block size, checked on the samples of the file.
#include "RendererProcess.h"
#include "support/AudioFixtures.h"
#include "support/WavBytes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct Decoded
{
    double sampleRate = 0.0;
    std::vector<int> left; // 16-bit samples as the file holds them
};

Decoded readWav16(const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader(
        wav.createReaderFor(file.createInputStream().release(), true));
    Decoded decoded;
    if (reader == nullptr || reader->bitsPerSample != 16)
        return decoded;
    decoded.sampleRate = reader->sampleRate;
    juce::AudioBuffer<float> audio(2, (int)reader->lengthInSamples);
    reader->read(&audio, 0, audio.getNumSamples(), 0, true, true);
    for (int i = 0; i < audio.getNumSamples(); ++i)
        decoded.left.push_back((int)std::lround(audio.getSample(0, i) * 32768.0f));
    return decoded;
}

// A 16-bit sine as integers, and a generator that writes them exactly.
std::vector<int> sineSamples(int count, double rate)
{
    std::vector<int> samples;
    for (int i = 0; i < count; ++i)
        samples.push_back(
            (int)std::lround(20000.0 * std::sin(juce::MathConstants<double>::twoPi * 441.7 * i / rate)));
    return samples;
}

// Part of the sine as a stereo 16-bit file, written byte by byte so that it holds exactly these
// samples.
bool writePart(const juce::File& file, const std::vector<int>& samples, size_t from, size_t to)
{
    std::vector<int> interleaved;
    for (size_t i = from; i < to; ++i)
    {
        interleaved.push_back(samples[i]);
        interleaved.push_back(samples[i]);
    }
    return fixtures::writeWav(file, 2, 44100, 16, fixtures::integerSamples(interleaved, 16));
}
} // namespace

TEST(RendererGapless, ASineSplitAtAnOddSampleRendersBackToItsSamplesAtAnyBlockSize)
{
    constexpr double rate = 44100.0;
    const auto sine = sineSamples(30001, rate);
    const size_t split = 14999;
    fixtures::TempFolder folder;
    const auto first = folder.file("1.wav");
    const auto second = folder.file("2.wav");
    ASSERT_TRUE(writePart(first, sine, 0, split));
    ASSERT_TRUE(writePart(second, sine, split, sine.size()));

    for (const char* block : {"16", "512", "8192"})
    {
        SCOPED_TRACE(block);
        const auto output = folder.file(juce::String("out-") + block + ".wav");
        const auto run =
            runRenderer({first.getFullPathName(), second.getFullPathName(), "-o", output.getFullPathName(),
                         "--rate", "44100", "--bits", "16", "--gap", "0", "--block", block});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const auto rendered = readWav16(output);
        ASSERT_EQ(rendered.left.size(), sine.size()) << "the render ends with the last track's last sample";
        size_t differing = 0;
        for (size_t i = 0; i < sine.size(); ++i)
            differing += rendered.left[i] != sine[i] ? 1 : 0;
        EXPECT_EQ(differing, 0u);
    }
}

// Between a track's last sample and the next track's first lies exactly the gap, in samples at the
// output rate, when the files are at another rate than the output.
TEST(RendererGapless, TheGapIsExactInSamplesBetweenRates)
{
    struct Case
    {
        double fileRate;
        const char* outputRate;
        const char* gap;
    };
    const Case cases[] = {{44100.0, "48000", "0.5"}, {48000.0, "44100", "0.5"}, {44100.0, "48000", "0.25"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.fileRate) + " Hz files at " + c.outputRate + " Hz, gap " + c.gap);
        fixtures::TempFolder folder;
        const auto trackFrames = (juce::int64)c.fileRate; // one second each, a steady level
        const auto first = folder.file("1.wav");
        const auto second = folder.file("2.wav");
        ASSERT_TRUE(
            fixtures::writeAudioFile(first, c.fileRate, 2, trackFrames, fixtures::constant(0.5f), 16));
        ASSERT_TRUE(
            fixtures::writeAudioFile(second, c.fileRate, 2, trackFrames, fixtures::constant(0.5f), 16));
        const auto output = folder.file("out.wav");
        const auto run =
            runRenderer({first.getFullPathName(), second.getFullPathName(), "-o", output.getFullPathName(),
                         "--rate", c.outputRate, "--bits", "16", "--gap", c.gap, "--block", "512", "--json"});
        ASSERT_EQ(run.exitCode, 0) << run.output;

        const auto outputRate = juce::String(c.outputRate).getDoubleValue();
        const auto gapFrames = std::lround(juce::String(c.gap).getDoubleValue() * outputRate);
        // The first track is heard for every output frame whose file position lies before its end.
        const auto heardFrames = (long)std::ceil((double)trackFrames * outputRate / c.fileRate);
        const auto rendered = readWav16(output);
        // Each track is followed by its gap, the last one too.
        ASSERT_EQ((long)rendered.left.size(), 2 * (heardFrames + gapFrames));
        // The level holds until the track's last frames; the gap is silent (but for the last
        // step of the converter's ringing) once its filter has settled, up to the very frame where
        // the next track begins.
        EXPECT_NEAR(rendered.left[(size_t)heardFrames / 2], 16384, 2);
        const auto nextStart = heardFrames + gapFrames;
        for (long i = heardFrames + 256; i < nextStart; ++i)
            ASSERT_LE(std::abs(rendered.left[(size_t)i]), 1) << "frame " << i;
        EXPECT_GT(std::abs(rendered.left[(size_t)nextStart]), 8000);
        EXPECT_NEAR(rendered.left[(size_t)(heardFrames + gapFrames + heardFrames / 2)], 16384, 2);
        EXPECT_TRUE(run.output.contains("\"start_samples\":" + juce::String(heardFrames + gapFrames)) ||
                    run.output.contains("\"start_samples\": " + juce::String(heardFrames + gapFrames)))
            << run.output;
    }
}
