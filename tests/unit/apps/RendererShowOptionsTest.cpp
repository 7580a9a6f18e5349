// The renderer's fades, crossfade and loudness matching, checked on the file it writes and on the
// table it prints.
#include "RendererProcess.h"
#include "media/LoudnessMeter.h"
#include "support/AudioFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// One rate serves both writing the fixtures and measuring the render. The time offsets below are
// multiplied by it, so 0.5 s is sample 22050.
constexpr double rate = 44100.0;

// A 1 kHz sine at the given amplitude. The channel argument is ignored, so every channel gets the
// same samples.
fixtures::SampleGenerator tone(float amplitude)
{
    return [amplitude](int, juce::int64 i)
    { return amplitude * (float)std::sin(juce::MathConstants<double>::twoPi * 1000.0 * (double)i / rate); };
}

// Reads the whole WAV into a two-channel buffer, or returns an empty buffer when no reader can be
// made. The reader is given ownership of the stream.
juce::AudioBuffer<float> readWav(const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader(
        wav.createReaderFor(file.createInputStream().release(), true));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> audio(2, (int)reader->lengthInSamples);
    reader->read(&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

// Interleaves channels 0 and 1 over [from, to) and measures them as stereo. The frame count is
// half the interleaved size; for example, 0.5 s to 2.9 s is samples 22050 to 127890, or 105840
// frames.
LoudnessMeter::Result loudnessOf(const juce::AudioBuffer<float>& audio, int from, int to)
{
    std::vector<float> interleaved;
    for (int i = from; i < to; ++i)
    {
        interleaved.push_back(audio.getSample(0, i));
        interleaved.push_back(audio.getSample(1, i));
    }
    return LoudnessMeter::measureStereo(interleaved.data(), interleaved.size() / 2, rate);
}

// The table row of the track with this title (the file name when untagged).
juce::String rowOf(const juce::String& output, const juce::String& title)
{
    // Only a line whose first token reads as a positive integer, the row number, counts. Header
    // lines and other lines mentioning the title give 0 from getIntValue and are skipped.
    for (const auto& line : juce::StringArray::fromLines(output))
        if (line.contains(title) && line.trimStart().getIntValue() > 0)
            return line;
    return {};
}
} // namespace

TEST(RendererShowOptions, NormalizesCrossfadesAndFadesTracksThatHaveNone)
{
    fixtures::TempFolder folder;
    const auto loud = folder.file("loud.wav");
    const auto quiet = folder.file("quiet.wav");
    ASSERT_TRUE(fixtures::writeAudioFile(loud, rate, 2, (juce::int64)(4 * rate), tone(0.4f), 32));
    // An amplitude of 0.1 against 0.4 is a quarter, about 12.04 dB quieter. This is the 12 dB
    // difference the table checks expect.
    ASSERT_TRUE(fixtures::writeAudioFile(quiet, rate, 2, (juce::int64)(4 * rate), tone(0.1f), 32));
    const auto output = folder.file("show.wav");

    const auto run = runRenderer({loud.getFullPathName(), quiet.getFullPathName(), "-o",
                                  output.getFullPathName(), "--rate", "44100", "--bits", "32", "--normalize",
                                  "-16", "--crossfade", "1", "--fade-in", "0.5", "--fade-out", "0.25"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto audio = readWav(output);

    // Two 4-second tracks overlapping by 1 second, with no gap.
    EXPECT_NEAR(audio.getNumSamples(), 7.0 * rate, 1024.0);
    // Each track alone (clear of the fades and the crossfade) plays at the target.
    const auto first = loudnessOf(audio, (int)(0.5 * rate), (int)(2.9 * rate));
    // The second track starts at 3 s and plays alone from the crossfade's end at 4 s until just
    // before its 0.25 s fade-out begins at 6.75 s.
    const auto second = loudnessOf(audio, (int)(4.1 * rate), (int)(6.7 * rate));
    EXPECT_NEAR(first.integratedLufs, -16.0f, 0.5f);
    EXPECT_NEAR(second.integratedLufs, -16.0f, 0.5f);
    // The fade-in: silent at the first sample, at half its equal-power gain a quarter second in.
    EXPECT_EQ(audio.getSample(0, 0), 0.0f);
    // The first 100 samples must sit below 5% of the level reached at 0.6 s, after the fade-in has
    // finished.
    EXPECT_LT(audio.getMagnitude(0, 0, 100), audio.getMagnitude(0, (int)(0.6 * rate), 100) * 0.05f);
    // A 100-sample window centred on 0.25 s, halfway through the fade, should be sin(pi/4), about
    // 0.707, of the steady level measured over 1000 samples at 1 s.
    EXPECT_NEAR(audio.getMagnitude(0, (int)(0.25 * rate) - 50, 100),
                audio.getMagnitude(0, (int)(1.0 * rate), 1000) * std::sin(juce::MathConstants<float>::pi / 4),
                0.02f);
    // The fade-out: the last samples are near silence.
    EXPECT_LT(audio.getMagnitude(0, audio.getNumSamples() - 100, 100), 0.01f);

    // The table: each track's measured loudness and the gain applied, 12 dB apart.
    auto columns = [&run](const char* title)
    {
        // Splits the row on whitespace and drops the empty tokens that runs of spaces produce.
        auto row = juce::StringArray::fromTokens(rowOf(run.output, title), false);
        row.removeEmptyStrings();
        return row;
    };
    const auto loudRow = columns("loud.wav");
    const auto quietRow = columns("quiet.wav");
    ASSERT_GE(loudRow.size(), 6) << run.output;
    ASSERT_GE(quietRow.size(), 6) << run.output;
    // Columns 3 and 4 hold measured loudness and applied gain. The quiet track measures about 12
    // dB lower and so gets about 12 dB more gain.
    EXPECT_NEAR(quietRow[3].getFloatValue() - loudRow[3].getFloatValue(), -12.0f, 0.2f) << run.output;
    EXPECT_NEAR(quietRow[4].getFloatValue() - loudRow[4].getFloatValue(), 12.0f, 0.2f) << run.output;
    // Measured loudness plus applied gain must land on the -16 target.
    EXPECT_NEAR(loudRow[3].getFloatValue() + loudRow[4].getFloatValue(), -16.0f, 0.1f) << run.output;
}

TEST(RendererShowOptions, RejectsValuesOutOfRange)
{
    // Each pair breaks one option's range, except "--fade-out x", which is not a number at all.
    const char* const cases[][2] = {
        {"--crossfade", "-1"},  {"--crossfade", "61"}, {"--normalize", "3"},
        {"--normalize", "-80"}, {"--fade-in", "-0.5"}, {"--fade-out", "x"},
    };
    fixtures::TempFolder folder;
    const auto track = folder.file("a.wav");
    ASSERT_TRUE(fixtures::writeAudioFile(track, rate, 2, 4410, tone(0.1f), 16));
    for (const auto& c : cases)
    {
        const auto output = folder.file("out.wav");
        const auto run = runRenderer({track.getFullPathName(), "-o", output.getFullPathName(), c[0], c[1]});
        EXPECT_EQ(run.exitCode, 2) << c[0] << " " << c[1] << ": " << run.output;
        // The error must name the option that was refused.
        EXPECT_TRUE(run.output.contains(c[0])) << run.output;
        // A refused run must write no output file.
        EXPECT_FALSE(output.exists());
    }
}

TEST(RendererShowOptions, RefusesNumbersThatAreNotAllNumber)
{
    struct Case
    {
        const char* option;
        const char* value;
        const char* message;
    };
    // Text that is not a number is quoted in the message. A number that parses but is not whole,
    // for --rate or --block, is echoed without quotes.
    const Case cases[] = {
        {"--gap", "1-2", "--gap needs a number, got \"1-2\""},
        {"--gain", "-", "--gain needs a number, got \"-\""},
        {"--gain", "+", "--gain needs a number, got \"+\""},
        {"--fade-in", "2s", "--fade-in needs a number, got \"2s\""},
        {"--crossfade", "1e", "--crossfade needs a number, got \"1e\""},
        {"--max-duration", ".", "--max-duration needs a number, got \".\""},
        {"--normalize", "-23..5", "--normalize needs a number, got \"-23..5\""},
        {"--rate", "44100.5", "--rate must be a whole number of hertz, got 44100.5"},
        {"--rate", "4.41e4.1", "--rate needs a number, got \"4.41e4.1\""},
        {"--block", "256.5", "--block must be a whole number of samples, got 256.5"},
    };
    fixtures::TempFolder folder;
    const auto track = folder.file("a.wav");
    ASSERT_TRUE(fixtures::writeAudioFile(track, rate, 2, 4410, tone(0.1f), 16));
    // One output path serves every case, so each refused run must leave no file behind.
    const auto output = folder.file("out.wav");
    for (const auto& c : cases)
    {
        const auto run =
            runRenderer({track.getFullPathName(), "-o", output.getFullPathName(), c.option, c.value});
        EXPECT_EQ(run.exitCode, 2) << c.option << " " << c.value << ": " << run.output;
        EXPECT_TRUE(run.output.contains("reelbox-render: error: " + juce::String(c.message)))
            << c.option << " " << c.value << ": " << run.output;
        EXPECT_FALSE(output.exists()) << c.option << " " << c.value;
    }
}
