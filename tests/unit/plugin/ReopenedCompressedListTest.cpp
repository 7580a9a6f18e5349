#include "common/PluginFolder.h"
#include "common/SafeXmlParser.h"
#include "common/StateChunk.h"
#include "media/DecodedLengthCache.h"
#include "plugin/ReelboxProcessor.h"
#include "support/AudioFixtures.h"
#include "support/PluginSandbox.h"
#include "support/SilentFlac.h"

#include <gtest/gtest.h>

#include <vector>

// Defined by JUCE's Linux message loop; JUCE_MODAL_LOOPS_PERMITTED=0 hides its public wrapper.
namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

// A saved list of compressed files reopened: each file's length, learned by decoding it once, is
// kept in data.xml so that an unchanged file is not decoded again, and a list whose files take long
// to check shows at once, its rows filled in as they are checked.
namespace
{
juce::MemoryBlock chunkListing(const std::vector<juce::File>& files,
                               const char* points = "cue=\"0\" p1=\"0\" p2=\"0\"")
{
    juce::String xml = "<MYPLUGINSETTINGS><playlist current=\"0\">";
    for (const auto& file : files)
        xml << "<file name=\"" << file.getFullPathName() << "\" " << points << "/>";
    xml << "</playlist></MYPLUGINSETTINGS>";
    return StateChunk::wrap(xml);
}

void restore(ReelboxProcessor& processor, const juce::MemoryBlock& chunk)
{
    processor.setStateInformation(chunk.getData(), (int)chunk.getSize());
}

int numChecked(const ReelboxProcessor& processor)
{
    int checked = 0;
    for (int i = 0; i < processor.getNumEntries(); ++i)
        checked += processor.getEntry(i)->isChecked() ? 1 : 0;
    return checked;
}

// Runs the message loop as a host's does until the condition holds; false on timeout.
template <typename Condition>
bool runMessagesUntil(const Condition& condition, double timeoutMs)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    while (!condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() - start > timeoutMs)
            return false;
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
    }
    return true;
}
} // namespace

// The first session counts the file and data.xml keeps the count with the file's size and time; a
// later process (an empty length cache) takes the stored count for the unchanged file, which the
// test tells by a count changed by hand, and counts a changed file anew.
TEST(ReopenedCompressedList, AStoredLengthIsUsedForAnUnchangedFileAndCountedAnewForAChangedOne)
{
    struct Case
    {
        const char* name;
        bool touchFile;
        bool storedCountUsed;
    };
    const Case cases[] = {{"unchanged", false, true}, {"modified since", true, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(sandbox::resetPluginFolder());
        DecodedLengthCache::shared().clear();
        fixtures::TempFolder folder;
        const auto file = folder.file("counted.flac");
        ASSERT_TRUE(fixtures::writeSilentFlac(file, 2, 20.0));
        const auto frames = fixtures::silentFlacFrames(20.0);
        const auto chunk = chunkListing({file});
        {
            ReelboxProcessor processor;
            restore(processor, chunk);
            ASSERT_TRUE(processor.getEngine().waitForRestore());
        }
        const auto dataFile = PluginFolder::getSettingsStoreFile();
        auto root = SafeXmlParser::parseFile(dataFile);
        ASSERT_NE(root, nullptr);
        auto* element = root->getChildByName(SettingsStore::keyForPath(file.getFullPathName()));
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->getStringAttribute("frames"), juce::String(frames));
        EXPECT_EQ(element->getStringAttribute("size"), juce::String(file.getSize()));
        EXPECT_EQ(element->getStringAttribute("mtime"),
                  juce::String(file.getLastModificationTime().toMilliseconds()));

        // One second more than the file holds: only a length taken from data.xml can be this.
        element->setAttribute("frames", juce::String(frames + fixtures::silentFlacRate));
        ASSERT_TRUE(root->writeTo(dataFile));
        const auto later = file.getLastModificationTime() + juce::RelativeTime::seconds(5);
        ASSERT_TRUE(!c.touchFile || file.setLastModificationTime(later));

        DecodedLengthCache::shared().clear();
        ReelboxProcessor processor;
        restore(processor, chunk);
        ASSERT_TRUE(processor.getEngine().waitForRestore());
        ASSERT_EQ(processor.getNumEntries(), 1);
        const auto expectedFrames = frames + (c.storedCountUsed ? fixtures::silentFlacRate : 0);
        EXPECT_FLOAT_EQ(processor.getEntry(0)->getLength(),
                        (float)((double)expectedFrames / fixtures::silentFlacRate));
    }
}

// Files that take a while to check (long compressed files no one counted yet): the list shows within
// a moment, its unchecked rows with the project's points, and fills in; an edit made on a row before
// its check stays with it.
TEST(ReopenedCompressedList, TheListShowsBeforeItsFilesAreCheckedAndFillsIn)
{
    ASSERT_TRUE(sandbox::resetPluginFolder());
    DecodedLengthCache::shared().clear();
    fixtures::TempFolder folder;
    constexpr int numFiles = 6;
    constexpr double seconds = 1200.0; // eight channels: a few tenths of a second each to count
    std::vector<juce::File> files;
    for (int i = 0; i < numFiles; ++i)
    {
        files.push_back(folder.file("long " + juce::String(i) + ".flac"));
        ASSERT_TRUE(fixtures::writeSilentFlac(files.back(), 8, seconds));
    }

    ReelboxProcessor processor;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    restore(processor, chunkListing(files, "cue=\"2.5\" p1=\"0\" p2=\"0\""));
    ASSERT_TRUE(runMessagesUntil([&] { return processor.getNumEntries() == numFiles; }, 20000.0));
    const auto shownAfterMs = juce::Time::getMillisecondCounterHiRes() - start;
    const auto checkedWhenShown = numChecked(processor);

    EXPECT_LT(shownAfterMs, 1000.0);
    EXPECT_LT(checkedWhenShown, numFiles) << "shown only once every file was checked";
    auto* last = processor.getEntry(numFiles - 1);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->getPath(), files.back().getFullPathName());
    EXPECT_FLOAT_EQ(last->getCue(), 2.5f);
    if (!last->isChecked())
    {
        EXPECT_FALSE(last->isReadable());
        last->setLoopEnd(7.0f); // edited before its check
    }

    ASSERT_TRUE(runMessagesUntil([&] { return numChecked(processor) == numFiles; }, 30000.0));
    ASSERT_EQ(processor.getNumEntries(), numFiles);
    for (int i = 0; i < numFiles; ++i)
    {
        const auto& entry = *processor.getEntry(i);
        EXPECT_TRUE(entry.isReadable()) << i;
        EXPECT_EQ(entry.getPath(), files[(size_t)i].getFullPathName());
        EXPECT_NEAR(entry.getLength(), (double)fixtures::silentFlacFrames(seconds) / fixtures::silentFlacRate,
                    1.0e-3);
        EXPECT_FLOAT_EQ(entry.getCue(), 2.5f);
    }
    if (checkedWhenShown < numFiles)
    {
        EXPECT_FLOAT_EQ(processor.getEntry(numFiles - 1)->getLoopEnd(), 7.0f) << "the early edit was lost";
    }
    EXPECT_EQ(processor.getCurrentIndex(), 0);
}
