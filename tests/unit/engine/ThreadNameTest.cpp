#include "engine/LoudnessAnalyzer.h"
#include "engine/StateRestoreJob.h"
#include "media/ReelboxFormats.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace
{
// The names of this process's threads as the system shows them. Linux refuses a name of more than
// 15 characters whole: such a thread goes by its creator's name in top, gdb and crash reports.
juce::StringArray systemThreadNames()
{
    juce::StringArray names;
    for (const auto& task : juce::File("/proc/self/task").findChildFiles(juce::File::findDirectories, false))
        names.add(task.getChildFile("comm").loadFileAsString().trim());
    return names;
}
} // namespace

TEST(ThreadNames, TheLoudnessAnalyzersThreadGoesByItsOwnName)
{
    juce::AudioFormatManager formats;
    ReelboxFormats::registerAll(formats);
    LoudnessAnalyzer analyzer(formats);
    analyzer.request(1, "/nonexistent/reelbox-thread-name.wav");
    ASSERT_TRUE(analyzer.waitUntilIdle(10000));
    // Idle now, and waiting for the next request.
    EXPECT_TRUE(systemThreadNames().contains("Reelbox LUFS")) << systemThreadNames().joinIntoString(", ");
}

TEST(ThreadNames, TheStateRestoreWorkerGoesByItsOwnName)
{
    juce::AudioFormatManager formats;
    StateRestoreJob restore(
        formats, [](const PlaylistState&, std::vector<PlaylistEntry::FileInfo>) {},
        [](size_t, std::vector<PlaylistEntry::FileInfo>) {});
    restore.request(PlaylistState());
    ASSERT_TRUE(restore.waitUntilApplied(10000));
    // The worker waits for the next restore.
    EXPECT_TRUE(systemThreadNames().contains("Reelbox restore")) << systemThreadNames().joinIntoString(", ");
}
