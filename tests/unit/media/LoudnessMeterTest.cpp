/*
 * Checks LoudnessMeter::measureFile on files written to a temporary folder. A 1 kHz tone at a
 * known level must read the expected integrated loudness and true peak. Silence must be measured
 * as negative infinity. Unreadable, missing or cancelled measurements must report measured as
 * false, and samples that are not numbers must change nothing. Each test registers the formats
 * with ReelboxFormats::registerAll first, so the meter reads whatever those registered formats
 * decode.
 */
#include "media/LoudnessMeter.h"
#include "media/ReelboxFormats.h"
#include "support/AudioFixtures.h"
#include "support/WavBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr double rate = 48000.0;

// The generator ignores the channel index, so every channel of a file gets the same sine. Frame i
// is amplitude times sin(2π·1000·i/48000), which is exactly 48 samples per cycle.
fixtures::SampleGenerator sine1k(float amplitude)
{
    return [amplitude](int, juce::int64 i)
    { return amplitude * (float)std::sin(juce::MathConstants<double>::twoPi * 1000.0 * (double)i / rate); };
}
} // namespace

TEST(LoudnessMeter, MeasuresFilesAsTheEnginePlaysThem)
{
    fixtures::TempFolder folder;
    juce::AudioFormatManager formats;
    ReelboxFormats::registerAll(formats);
    // EBU Tech 3341's first case: a stereo 1 kHz sine at -23 dBFS reads -23.0 LUFS.
    const auto amplitude = std::pow(10.0f, -23.0f / 20.0f);

    struct Case
    {
        const char* name;
        int channels;
        const char* file;
    };
    const Case cases[] = {
        {"stereo WAV", 2, "stereo.wav"},
        // A mono file plays on both channels, so it is as loud as the stereo one.
        {"mono WAV", 1, "mono.wav"},
        {"stereo FLAC", 2, "stereo.flac"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto file = folder.file(c.file);
        // Ten seconds at 48 kHz is 480000 frames at 24 bits. The amplitude, 10^(-23/20) or about
        // 0.0708, is the sine's peak, so the true peak is also expected near -23 dB, with a wider
        // tolerance than the loudness.
        ASSERT_TRUE(fixtures::writeAudioFile(file, rate, c.channels, (juce::int64)(10 * rate),
                                             sine1k(amplitude), 24));
        const auto result = LoudnessMeter::measureFile(formats, file);
        ASSERT_TRUE(result.measured);
        EXPECT_NEAR(result.integratedLufs, -23.0f, 0.1f);
        EXPECT_NEAR(result.truePeakDb, -23.0f, 0.2f);
    }
}

TEST(LoudnessMeter, SilenceIsMeasuredAsBelowTheGateAndUnreadableFilesAreNot)
{
    fixtures::TempFolder folder;
    juce::AudioFormatManager formats;
    ReelboxFormats::registerAll(formats);

    const auto silent = folder.file("silent.wav");
    // One second of zeros at 16 bits lies wholly below the gate, so the integrated value is
    // expected to be negative infinity while measured stays true.
    ASSERT_TRUE(fixtures::writeAudioFile(silent, rate, 2, (juce::int64)rate, fixtures::constant(0.0f), 16));
    const auto result = LoudnessMeter::measureFile(formats, silent);
    EXPECT_TRUE(result.measured);
    EXPECT_TRUE(std::isinf(result.integratedLufs) && result.integratedLufs < 0.0f);

    const auto text = folder.file("not-audio.wav");
    ASSERT_TRUE(text.replaceWithText("not audio"));
    EXPECT_FALSE(LoudnessMeter::measureFile(formats, text).measured);
    EXPECT_FALSE(LoudnessMeter::measureFile(formats, folder.file("missing.wav")).measured);

    // A measurement asked to stop gives no result.
    const std::atomic<bool> cancelled{true};
    const auto longFile = folder.file("long.wav");
    ASSERT_TRUE(fixtures::writeAudioFile(longFile, rate, 2, (juce::int64)(5 * rate), sine1k(0.1f), 16));
    // The flag is already true before the call, so the measurement stops without a result even on
    // this readable five-second file.
    EXPECT_FALSE(LoudnessMeter::measureFile(formats, longFile, &cancelled).measured);
}

TEST(LoudnessMeter, MeasuresSamplesThatAreNotNumbersAsSilence)
{
    fixtures::TempFolder folder;
    juce::AudioFormatManager formats;
    ReelboxFormats::registerAll(formats);
    const auto tone = sine1k(0.25f);
    std::vector<float> samples;
    for (juce::int64 i = 0; i < (juce::int64)(2 * rate); ++i)
        for (int channel = 0; channel < 2; ++channel)
            samples.push_back(tone(channel, i));
    // Samples are interleaved stereo, so index 2*f+c is frame f of channel c. These places hit
    // frame 1000 left, frame 30000 right, and both channels of frame 60000.
    const size_t places[] = {2 * 1000, 2 * 30000 + 1, 2 * 60000, 2 * 60000 + 1};
    const float nonNumbers[] = {
        std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};

    // Both files are 32-bit float WAVs of the same tone. One has the non-numbers and the other has
    // zeros at the same places, so equal results mean each non-number was measured as a zero
    // sample.
    auto measure = [&](const char* name, bool withNonNumbers)
    {
        auto written = samples;
        for (size_t i = 0; i < std::size(places); ++i)
            written[places[i]] = withNonNumbers ? nonNumbers[i] : 0.0f;
        const auto file = folder.file(name);
        EXPECT_TRUE(fixtures::writeWav(file, 2, (int)rate, 32, fixtures::floatSamples(written)));
        return LoudnessMeter::measureFile(formats, file);
    };
    const auto dirty = measure("dirty.wav", true);
    const auto clean = measure("clean.wav", false);
    ASSERT_TRUE(clean.measured);
    ASSERT_TRUE(dirty.measured);
    // The check is exact equality, not a tolerance: the dirty file must measure the same as the
    // clean one.
    EXPECT_EQ(dirty.integratedLufs, clean.integratedLufs);
    EXPECT_EQ(dirty.truePeakDb, clean.truePeakDb);
}
