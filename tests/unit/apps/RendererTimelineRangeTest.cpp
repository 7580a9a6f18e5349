// --from and --to through the built renderer: a range of the list laid out on a timeline is that
// range of the whole render, byte for byte, whether it starts at a track, in the middle of one or
// inside a gap, at any block size; --json gives each track's start on the timeline.
#include "RendererProcess.h"
#include "support/AudioFixtures.h"
#include "support/WavBytes.h"

#include <gtest/gtest.h>

namespace
{
constexpr int rate = 48000;
constexpr int frameBytes = 2 * 4; // stereo 32-bit float

juce::MemoryBlock render(const juce::StringArray& inputs, const juce::File& output,
                         const juce::StringArray& more)
{
    auto arguments = inputs;
    arguments.addArray(juce::StringArray{"-o", output.getFullPathName(), "--rate", juce::String(rate),
                                         "--bits", "32", "--gap", "0.25"});
    arguments.addArray(more);
    const auto run = runRenderer(arguments);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return fixtures::wavSampleBytes(output);
}
} // namespace

TEST(RendererTimelineRange, ARangeIsThatRangeOfTheWholeRenderAndTheJsonGivesTheTimeline)
{
    fixtures::TempFolder folder;
    juce::StringArray inputs;
    const double lengths[] = {1.0, 0.75, 1.5};
    for (int i = 0; i < 3; ++i)
    {
        const auto file = folder.file("t" + juce::String(i) + ".wav");
        juce::Random random(i + 1);
        ASSERT_TRUE(fixtures::writeAudioFile(
            file, rate, 2, (juce::int64)(lengths[i] * rate),
            [&random](int, juce::int64) { return random.nextFloat() - 0.5f; }, 32));
        inputs.add(file.getFullPathName());
    }
    const auto whole = render(inputs, folder.file("whole.wav"), {});
    // 1 s, 0.25 s gap, 0.75 s, gap, 1.5 s and the last gap: the tracks start at 0, 1.25 and 2.25 s.
    ASSERT_EQ(whole.getSize(), (size_t)(4.0 * rate) * frameBytes);

    struct Range
    {
        const char* what;
        double from;
        double to;
        const char* block;
    };
    const Range ranges[] = {{"from a track's start", 1.25, 2.0, "512"},
                            {"from the middle of the third track", 3.0, 3.5, "64"},
                            {"from inside a gap", 1.1, 2.6, "4096"},
                            {"to the end", 2.5, 3.75, "512"}};
    for (const auto& r : ranges)
    {
        SCOPED_TRACE(r.what);
        const auto part =
            render(inputs, folder.file("part.wav"),
                   {"--from", juce::String(r.from), "--to", juce::String(r.to), "--block", r.block});
        const auto first = (size_t)std::llround(r.from * rate) * frameBytes;
        const auto size = (size_t)std::llround((r.to - r.from) * rate) * frameBytes;
        ASSERT_EQ(part.getSize(), size);
        EXPECT_EQ(memcmp(part.getData(), static_cast<const char*>(whole.getData()) + first, size), 0);
    }

    auto arguments = inputs;
    arguments.addArray(juce::StringArray{"-o", folder.file("json.wav").getFullPathName(), "--rate",
                                         juce::String(rate), "--gap", "0.25", "--json", "--to", "1"});
    const auto run = runRenderer(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto tracks = jsonIn(run.output)["tracks"];
    ASSERT_EQ(tracks.size(), 3);
    const double starts[] = {0.0, 1.25, 2.25};
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ((double)tracks[i]["timeline_start_seconds"], starts[i]) << i;

    EXPECT_NE(runRenderer({inputs[0], "--from", "2", "--to", "1"}).exitCode, 0);
}
