#include "WindowTestSupport.h"

#include "common/StateChunk.h"

#include <gtest/gtest.h>

#include <iostream>

using pixels::countPixels;
using windowtest::EditorRig;
using windowtest::pumpMessagesUntil;

// A project restored while the editor is open: the table shows the restored list, a file that is
// missing among it, and a picture of it is kept for a person to look at (<build>/evidence).
TEST(RestoredPlaylistView, TheTableShowsARestoredListWithAMissingFile)
{
    EditorRig rig;
    rig.addTrack("old.wav");
    const auto first = rig.writeTrack("show/Opening.wav", 2.0, "Opening", "House Band");
    const auto missing = rig.folder.file("show/Interval (missing).wav");
    const auto last = rig.writeTrack("show/Finale.wav", 3.0, "Finale", "House Band");

    juce::String xml = "<MYPLUGINSETTINGS uiWidth=\"800\" uiHeight=\"500\" gain=\"1\" "
                       "delay=\"0.5\"><playlist current=\"2\">";
    for (const auto& file : {first, missing, last})
        xml += "<file name=\"" + file.getFullPathName() + "\" cue=\"1\" p1=\"0\" p2=\"0\"/>";
    xml += "</playlist></MYPLUGINSETTINGS>";
    const auto chunk = StateChunk::wrap(xml);
    rig.processor.setStateInformation(chunk.getData(), (int)chunk.getSize());

    // The editor's timer notices the replaced list (one row more than before, and other entries).
    auto& table = rig.editor->getPlaylistTable();
    ASSERT_TRUE(pumpMessagesUntil(
        [&] { return windowtest::tableHasRow(table, 2) && rig.processor.getNumEntries() == 3; }));
    EXPECT_FALSE(rig.processor.getEntry(1)->isReadable());
    EXPECT_TRUE(pumpMessagesUntil([&] { return table.getSelectedRow() == 2; }))
        << "the current track is selected";

    // The missing entry's row still shows its path (in dimmed text).
    auto cell = windowtest::transparentImage(200, 20);
    {
        juce::Graphics g(cell);
        rig.editor->getPlaylistTableModel().paintCell(g, 1, ReelboxEditor::fileColumn, 200, 20, false);
    }
    EXPECT_GT(countPixels(cell, {0, 0, 199, 20}, [](juce::Colour c) { return c.getAlpha() > 64; }), 10);

    const auto folder = pixels::evidenceFolder();
    ASSERT_TRUE(folder.createDirectory());
    const auto picture = folder.getChildFile("table-with-missing-file.png");
    ASSERT_TRUE(pixels::savePng(rig.editor->createComponentSnapshot(rig.editor->getLocalBounds()), picture));
    EXPECT_GT(picture.getSize(), 1000);
    std::cout << "evidence: " << picture.getFullPathName() << std::endl;
}
