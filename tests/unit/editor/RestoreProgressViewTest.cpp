#include "WindowTestSupport.h"

#include "common/StateChunk.h"
#include "media/DecodedLengthCache.h"
#include "support/SilentFlac.h"

#include <gtest/gtest.h>

#include <iostream>

using windowtest::EditorRig;
using windowtest::pumpMessagesUntil;

// A project of long compressed files, none counted yet, restored while the editor is open: the table
// shows every row within a moment, those not checked yet say so, the top bar counts the checks
// once they take longer than a moment, and all of it goes once every row is checked.
TEST(RestoreProgressView, TheListShowsAtOnceAndTheTopBarCountsTheChecks)
{
    DecodedLengthCache::shared().clear();
    EditorRig rig;
    constexpr int numFiles = 6;
    juce::String xml = "<MYPLUGINSETTINGS uiWidth=\"800\" uiHeight=\"500\"><playlist current=\"0\">";
    for (int i = 0; i < numFiles; ++i)
    {
        const auto file = rig.folder.file("long " + juce::String(i) + ".flac");
        ASSERT_TRUE(fixtures::writeSilentFlac(file, 8, 1200.0));
        xml += "<file name=\"" + file.getFullPathName() + "\" cue=\"0\" p1=\"0\" p2=\"0\"/>";
    }
    xml += "</playlist></MYPLUGINSETTINGS>";
    const auto chunk = StateChunk::wrap(xml);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    rig.processor.setStateInformation(chunk.getData(), (int)chunk.getSize());
    auto& table = rig.editor->getPlaylistTable();
    ASSERT_TRUE(pumpMessagesUntil([&] { return windowtest::tableHasRow(table, numFiles - 1); }));
    EXPECT_LT(juce::Time::getMillisecondCounterHiRes() - start, 1000.0);
    auto* last = rig.processor.getEntry(numFiles - 1);
    ASSERT_NE(last, nullptr);
    ASSERT_FALSE(last->isChecked()) << "every file was checked before the list showed";

    // The unchecked row's title cell says so, in the dimmed text of a row that cannot play yet.
    auto cell = windowtest::transparentImage(200, 20);
    {
        juce::Graphics g(cell);
        rig.editor->getPlaylistTableModel().paintCell(g, numFiles - 1, ReelboxEditor::titleColumn, 200, 20,
                                                      false);
    }
    EXPECT_GT(pixels::countPixels(cell, {0, 0, 199, 20}, [](juce::Colour c) { return c.getAlpha() > 16; }),
              10)
        << "nothing drawn in the unchecked row's title";

    auto& progress = rig.editor->getRestoreProgress();
    ASSERT_TRUE(pumpMessagesUntil([&] { return progress.isVisible(); }, 10000))
        << "no progress shown while the files were checked";
    EXPECT_TRUE(progress.getText().startsWith("Checking files: "));
    EXPECT_TRUE(progress.getText().endsWith(" of " + juce::String(numFiles)));
    EXPECT_GT(progress.getWidth(), 100);
    const auto folder = pixels::evidenceFolder();
    ASSERT_TRUE(folder.createDirectory());
    const auto picture = folder.getChildFile("restore-checking-files.png");
    ASSERT_TRUE(pixels::savePng(rig.editor->createComponentSnapshot(rig.editor->getLocalBounds()), picture));
    std::cout << "evidence: " << picture.getFullPathName() << std::endl;

    ASSERT_TRUE(pumpMessagesUntil(
        [&]
        {
            for (int i = 0; i < numFiles; ++i)
                if (!rig.processor.getEntry(i)->isChecked())
                    return false;
            return !progress.isVisible();
        },
        30000));
    EXPECT_TRUE(rig.processor.getEntry(numFiles - 1)->isReadable());
}

TEST(RestoreProgressView, TheCountShowsOnlyWhileCheckingHasTakenAMoment)
{
    struct Case
    {
        int numRead, numToRead;
        double sinceStartMs;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, 5000.0, ""},                                // no restore
        {3, 10, RestoreProgressLabel::momentMs - 1.0, ""}, // a quick one shows nothing
        {3, 10, RestoreProgressLabel::momentMs, "Checking files: 3 of 10"},
        {10, 10, 5000.0, ""}, // done
    };
    for (const auto& c : cases)
        EXPECT_EQ(RestoreProgressLabel::textFor(c.numRead, c.numToRead, c.sinceStartMs), c.text)
            << c.sinceStartMs;
}
