// The programs that write sound files, run against a full disk (a lowered RLIMIT_FSIZE, as the
// data-safety tests do): they must say so with a non-zero exit and leave no cut-off file and no
// hidden temporary behind.
#include "RendererProcess.h"
#include "support/AudioFixtures.h"
#include "support/FileFixtures.h"

#include <gtest/gtest.h>

namespace
{
RendererProcess::Options demoWithLimit(std::optional<juce::int64> maxFileBytes)
{
    RendererProcess::Options options;
    options.executable = REELBOX_DEMO_EXE;
    options.maxFileBytes = maxFileBytes;
    return options;
}

RendererProcess::Options renderWithLimit(juce::int64 maxFileBytes)
{
    RendererProcess::Options options;
    options.maxFileBytes = maxFileBytes;
    return options;
}
} // namespace

TEST(FullDisk, RendererFailsAndLeavesThePreviousOutputAsItWas)
{
    fixtures::TempFolder folder;
    const auto track = folder.file("track.wav");
    ASSERT_TRUE(fixtures::writeAudioFile(track, 44100.0, 2, 88200, fixtures::sine(440.0, 44100.0)));
    const auto output = folder.file("out.wav");
    const juce::StringArray arguments{track.getFullPathName(), "-o", output.getFullPathName()};

    const auto full = runRenderer(arguments);
    ASSERT_EQ(full.exitCode, 0) << full.output;
    const auto whole = fixtures::bytesOf(output);
    const auto size = (juce::int64)whole.getSize();
    ASSERT_GT(size, 100000);

    // An earlier render that a failed one must not touch.
    const juce::String earlier = "an earlier render";
    for (const auto limit : {juce::int64{1}, size / 2, size - 1})
    {
        SCOPED_TRACE("file size limit " + std::to_string(limit));
        ASSERT_TRUE(output.replaceWithText(earlier));
        const auto names = fixtures::fileNamesIn(folder.folder);

        const auto run = runRenderer(arguments, renderWithLimit(limit));
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_TRUE(run.output.contains("write failed")) << run.output;
        EXPECT_EQ(output.loadFileAsString(), earlier);
        EXPECT_EQ(fixtures::fileNamesIn(folder.folder), names) << "a temporary file was left behind";

        // Without an earlier render there is no output at all.
        ASSERT_TRUE(output.deleteFile());
        const auto fresh = runRenderer(arguments, renderWithLimit(limit));
        EXPECT_EQ(fresh.exitCode, 1) << fresh.output;
        EXPECT_EQ(fixtures::fileNamesIn(folder.folder), juce::StringArray({"track.wav"}));
    }

    // Exactly enough room: the same bytes as without a limit.
    const auto fits = runRenderer(arguments, renderWithLimit(size));
    EXPECT_EQ(fits.exitCode, 0) << fits.output;
    EXPECT_EQ(fixtures::bytesOf(output), whole);
}

TEST(FullDisk, DemoGeneratorFailsAndLeavesOnlyWholeFiles)
{
    fixtures::TempFolder folder;
    const auto reference = folder.file("reference");
    const auto made = runRenderer({reference.getFullPathName()}, demoWithLimit(std::nullopt));
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const auto allNames = fixtures::fileNamesIn(reference);
    ASSERT_EQ(allNames.size(), 5) << allNames.joinIntoString(", ");
    ASSERT_EQ(allNames[0], "01 Morning Reel.wav");
    ASSERT_EQ(allNames[2], "03 Night Drive.wav");
    const auto firstSize = reference.getChildFile(allNames[0]).getSize();
    // The third track is the biggest; the others fit where the first does.
    ASSERT_GT(reference.getChildFile(allNames[2]).getSize(), firstSize);

    struct Case
    {
        const char* name;
        juce::int64 limit;
        juce::StringArray kept;
    };
    const Case cases[] = {
        {"nothing fits", 1, {}},
        {"the first track's last byte does not fit", firstSize - 1, {}},
        {"the third track does not fit", firstSize, {"01 Morning Reel.wav", "02 Tape Echo.wav"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto target = folder.file(juce::String("limited ") + juce::String(c.limit));
        const auto run = runRenderer({target.getFullPathName()}, demoWithLimit(c.limit));
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_TRUE(run.output.contains("cannot write")) << run.output;
        EXPECT_EQ(fixtures::fileNamesIn(target), c.kept) << "a cut-off or temporary file was left behind";
        for (const auto& name : c.kept)
            EXPECT_EQ(fixtures::bytesOf(target.getChildFile(name)),
                      fixtures::bytesOf(reference.getChildFile(name)))
                << name;
    }
}
