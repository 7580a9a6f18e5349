// Float files with NaN and infinities among their samples, through the built renderer.
#include "RendererProcess.h"
#include "support/AudioFixtures.h"
#include "support/WavBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// One second of stereo at the file's rate: 44100 frames, 88200 interleaved samples.
constexpr int fileRate = 44100;
constexpr int frames = 44100;

// One non-finite value: the frame and channel it overwrites, and the value itself.
struct NonNumber
{
    int frame;
    int channel;
    float value;
};
constexpr auto inf = std::numeric_limits<float>::infinity();
// Six entries, including two on both channels of frame 20000 and two in the adjacent frames 10000
// and 10001. The count of six is the figure the report must give below.
const NonNumber nonNumbers[] = {
    {10000, 0, std::numeric_limits<float>::quiet_NaN()}, {10001, 1, inf}, {20000, 0, -inf},
    {20000, 1, std::numeric_limits<float>::quiet_NaN()}, {30000, 0, inf}, {30500, 1, -inf}};

// A tone on each channel; the non-numbers in their places, or zeros there.
std::vector<float> tone(bool withNonNumbers)
{
    // Interleaved left then right, so the sample of a frame and channel lies at index 2 * frame +
    // channel, as the loop below writes it.
    std::vector<float> samples;
    for (int i = 0; i < frames; ++i)
    {
        const auto phase = juce::MathConstants<double>::twoPi * 440.0 * i / fileRate;
        samples.push_back(0.5f * (float)std::sin(phase));
        samples.push_back(0.3f * (float)std::cos(phase));
    }
    // The clean file gets zeros at exactly these places. Any difference between the two renders
    // can then come only from how the non-numbers are handled.
    for (const auto& n : nonNumbers)
        samples[(size_t)(2 * n.frame + n.channel)] = withNonNumbers ? n.value : 0.0f;
    return samples;
}

// Counts NaN and both infinities alike, as std::isfinite is false for each.
int countNonFinite(const std::vector<float>& samples)
{
    int count = 0;
    for (const auto sample : samples)
        count += std::isfinite(sample) ? 0 : 1;
    return count;
}
} // namespace

// Each case renders the dirty file and the clean file with the same arguments and requires equal
// outputs. Through a resampler's filter or the loudness measured for --normalize, a single
// non-number left in place could spread to its neighbours or shift the gain.
TEST(RendererNonNumbers, PlayAsSilenceAndAreCounted)
{
    struct Case
    {
        const char* name;
        int rate;
        const char* quality;
        juce::StringArray more;
    };
    const Case cases[] = {
        {"at the file's rate", fileRate, "high", {}},
        {"through the Standard resampler", 48000, "standard", {}},
        {"through the High resampler", 48000, "high", {}},
        {"through the Very high resampler", 32000, "very-high", {}},
        // The gain follows the measured loudness: the same output means the same figure.
        {"measured for --normalize", 48000, "high", {"--normalize", "-20"}},
    };
    fixtures::TempFolder folder;
    const auto dirty = folder.file("dirty.wav");
    const auto clean = folder.file("clean.wav");
    ASSERT_TRUE(fixtures::writeWav(dirty, 2, fileRate, 32, fixtures::floatSamples(tone(true))));
    ASSERT_TRUE(fixtures::writeWav(clean, 2, fileRate, 32, fixtures::floatSamples(tone(false))));

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The output is named after its input, so the dirty and the clean render of one case do
        // not overwrite each other.
        auto render = [&c, &folder](const juce::File& input)
        {
            const auto output = folder.file("out-" + input.getFileName());
            juce::StringArray arguments{input.getFullPathName(),
                                        "-o",
                                        output.getFullPathName(),
                                        "--rate",
                                        juce::String(c.rate),
                                        "--quality",
                                        c.quality,
                                        "--bits",
                                        "32",
                                        "--gap",
                                        "0"};
            // Extra options such as --normalize are appended after the shared ones.
            arguments.addArray(c.more);
            const auto run = runRenderer(arguments);
            EXPECT_EQ(run.exitCode, 0) << run.output;
            return std::make_pair(run.output, fixtures::wavFloatSamples(output));
        };
        const auto [dirtyReport, dirtyOutput] = render(dirty);
        const auto [cleanReport, cleanOutput] = render(clean);

        ASSERT_GE(dirtyOutput.size(), (size_t)(2 * frames * c.rate / fileRate));
        EXPECT_EQ(countNonFinite(dirtyOutput), 0);
        // Exactly as if the file had zeros there: nothing spreads, nothing else changes.
        EXPECT_TRUE(dirtyOutput == cleanOutput);
        // Only with no resampling and no gain can the output be checked against the tone itself.
        // std::equal compares the first expected.size() samples of the output.
        if (c.rate == fileRate && c.more.isEmpty())
        {
            const auto expected = tone(false);
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), dirtyOutput.begin()));
        }
        EXPECT_TRUE(dirtyReport.contains(
            dirty.getFullPathName() + ": 6 samples were not numbers (NaN or infinity) and played as silence"))
            << dirtyReport;
        EXPECT_FALSE(dirtyReport.contains("dBFS")) << dirtyReport; // nothing clipped
        // The clean file has no non-numbers, so its report must not carry the line about them.
        EXPECT_FALSE(cleanReport.contains("not numbers")) << cleanReport;
    }
}
