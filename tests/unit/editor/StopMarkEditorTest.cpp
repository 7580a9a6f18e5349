#include "EditorTestSupport.h"
#include "WindowTestSupport.h"

#include "common/StateChunk.h"
#include "editor/PlaylistRowMenu.h"
#include "editor/StopMarkSymbol.h"

#include <gtest/gtest.h>

#include <iostream>

// Stop marks in the editor: the S key, the table's right-click menu, and the road a user takes from
// marking a row to finding the mark again in a reopened project.
using windowtest::EditorRig;

namespace
{
bool isStopRed(juce::Colour c)
{
    return pixels::closeTo(c, juce::Colour(StopMarkSymbol::colourArgb));
}

// The stop-red pixels of a row's first cell as the table paints it.
int stopRedInRow(ReelboxEditor& editor, int row)
{
    auto image = pixels::transparentImage(200, 20);
    {
        juce::Graphics g(image);
        editor.getPlaylistTableModel().paintCell(g, row, ReelboxEditor::fileColumn, 200, 20, false);
    }
    return pixels::countPixels(image, {0, 0, 200, 20}, isStopRed);
}

std::vector<bool> marksOf(const ReelboxProcessor& processor)
{
    std::vector<bool> marks;
    for (int i = 0; i < processor.getNumEntries(); ++i)
        marks.push_back(processor.getEntry(i)->hasStopMark());
    return marks;
}

bool pressed(ReelboxEditor& editor, int keyCode, juce::ModifierKeys modifiers = {})
{
    return editor.keyPressed(juce::KeyPress(keyCode, modifiers, 0), &editor);
}
} // namespace

TEST(StopMarkKeys, STogglesTheSelectedRowOrElseTheCurrentTrack)
{
    EditorRig rig;
    for (const auto* name : {"a.wav", "b.wav", "c.wav"})
        rig.addTrack(name);
    rig.processor.selectTrack(0);
    rig.editor->timerCallback();
    auto& table = rig.editor->getPlaylistTable();

    table.selectRow(2);
    EXPECT_TRUE(pressed(*rig.editor, 'S'));
    EXPECT_EQ(marksOf(rig.processor), (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(pressed(*rig.editor, 's', juce::ModifierKeys::shiftModifier));
    EXPECT_EQ(marksOf(rig.processor), (std::vector<bool>{false, false, false}));

    table.deselectAllRows();
    EXPECT_TRUE(pressed(*rig.editor, 's'));
    EXPECT_EQ(marksOf(rig.processor), (std::vector<bool>{true, false, false}));

    // With Ctrl, Alt or Command the letter is the host's; it is still consumed, and marks nothing.
    for (const auto modifier : {juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::altModifier,
                                juce::ModifierKeys::commandModifier})
    {
        EXPECT_TRUE(pressed(*rig.editor, 's', modifier));
        EXPECT_EQ(marksOf(rig.processor), (std::vector<bool>{true, false, false})) << modifier;
    }
    EXPECT_EQ(rig.processor.getCurrentIndex(), 0) << "marking plays nothing else";
}

// As after a transport button, the next MIDI message in learn mode is bound to the action the key
// just performed.
TEST(StopMarkKeys, InLearnModeTheKeyArmsTheStopMarkBinding)
{
    EditorRig rig;
    rig.addTrack("a.wav");
    rig.processor.selectTrack(0);
    rig.processor.midiMap.setLearning(true);
    pressed(*rig.editor, 'S');
    EXPECT_EQ(rig.processor.midiMap.getLearnTarget(), ToggleStopMark);
    rig.processor.midiMap.setLearning(false);
}

TEST(StopMarkMenus, TheRowMenuOffersTheMarkTickedAsItIsAndTogglesItsRowOnly)
{
    for (const bool marked : {false, true})
    {
        int items = 0;
        const auto menu = PlaylistRowMenu::createMenu(marked);
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next(); ++items)
        {
            EXPECT_EQ(it.getItem().itemID, PlaylistRowMenu::stopMarkItem);
            EXPECT_EQ(it.getItem().text, "Stop after this track");
            EXPECT_EQ(it.getItem().isTicked, marked);
        }
        EXPECT_EQ(items, 1);
    }

    EditorRig rig;
    rig.addTrack("a.wav");
    rig.addTrack("b.wav");
    rig.processor.selectTrack(0);
    auto& model = rig.editor->getPlaylistTableModel();
    model.createRowMenuCallback(1)->modalStateFinished(PlaylistRowMenu::stopMarkItem);
    EXPECT_EQ(marksOf(rig.processor), (std::vector<bool>{false, true}));
    model.createRowMenuCallback(1)->modalStateFinished(0); // dismissed
    EXPECT_EQ(marksOf(rig.processor), (std::vector<bool>{false, true}));

    // The row's entry went while the menu was open: nothing is marked, not the row now there.
    auto pending = model.createRowMenuCallback(0);
    rig.processor.removeEntry(0);
    pending->modalStateFinished(PlaylistRowMenu::stopMarkItem);
    EXPECT_EQ(marksOf(rig.processor), (std::vector<bool>{true}));
}

// A right-click opens the row's menu, and the row it lands on does not become the current track.
TEST(StopMarkMenus, ARightClickOnARowOpensItsMenuAndKeepsTheCurrentTrack)
{
    EditorRig rig;
    rig.addTrack("a.wav");
    rig.addTrack("b.wav");
    rig.processor.selectTrack(0);
    auto& table = rig.editor->getPlaylistTable();
    auto& model = rig.editor->getPlaylistTableModel();
    std::unique_ptr<PlaylistRowMenu> shown;
    model.showRowMenu = [&shown](std::unique_ptr<PlaylistRowMenu> menu) { shown = std::move(menu); };

    model.cellClicked(1, ReelboxEditor::fileColumn,
                      editortest::mouseEvent(table, {10.0f, 30.0f}, {10.0f, 30.0f},
                                             juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ(rig.processor.getCurrentIndex(), 0);
    ASSERT_NE(shown, nullptr);
    shown->modalStateFinished(PlaylistRowMenu::stopMarkItem);
    EXPECT_EQ(marksOf(rig.processor), (std::vector<bool>{false, true})) << "the menu is the clicked row's";

    shown.reset();
    model.cellClicked(1, ReelboxEditor::fileColumn,
                      editortest::mouseEvent(table, {10.0f, 30.0f}, {10.0f, 30.0f}));
    EXPECT_EQ(shown, nullptr);
    EXPECT_EQ(rig.processor.getCurrentIndex(), 1) << "a left click still selects";
}

// The user's road: marks set in the editor (the key on one row, the menu on another) are saved with
// the project, come back in a new instance, and show there in the table and on the waveform. The
// picture is kept for a person to look at (<build>/evidence/stop-marks.png).
TEST(StopMarkRoad, MarksSetInTheEditorComeBackWithTheProjectAndAreDrawn)
{
    EditorRig rig;
    for (int i = 0; i < 4; ++i)
    {
        const auto file = rig.folder.file("Set/Track " + juce::String(i + 1) + ".wav");
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE(fixtures::writeAudioFile(file, 8000.0, 1, 8000 * (8 + 2 * i),
                                             fixtures::swellingTone(8000.0, 2.0 + i, 0.1, 0.8), 16));
        ASSERT_TRUE(fixtures::writeTags(file, "Track " + juce::String(i + 1), "The Band"));
        rig.processor.addFile(file);
    }
    rig.processor.selectTrack(0);
    rig.editor->timerCallback();
    rig.editor->getPlaylistTable().selectRow(1);
    pressed(*rig.editor, 'S');
    rig.editor->getPlaylistTableModel().createRowMenuCallback(3)->modalStateFinished(
        PlaylistRowMenu::stopMarkItem);
    ASSERT_EQ(marksOf(rig.processor), (std::vector<bool>{false, true, false, true}));

    juce::MemoryBlock chunk;
    rig.processor.getStateInformation(chunk);
    rig.editor.reset();

    EditorRig reopened;
    reopened.processor.setStateInformation(chunk.getData(), (int)chunk.getSize());
    ASSERT_TRUE(reopened.processor.getEngine().waitForRestore());
    EXPECT_EQ(marksOf(reopened.processor), (std::vector<bool>{false, true, false, true}));

    reopened.processor.selectTrack(1);
    // Near its end, so that the end is in the waveform view (which shows the track's length around
    // the position).
    reopened.processor.setEntryPosition(reopened.processor.getEntry(1), 7.0f);
    auto& editor = *reopened.editor;
    editor.timerCallback();
    auto& view = editor.getWaveformView();
    ASSERT_TRUE(windowtest::pumpMessagesUntil([&view] { return view.getThumbnail().isFullyLoaded(); }));
    view.timerCallback();
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(stopRedInRow(editor, row) > 0, row == 1 || row == 3) << row;

    const auto image = editor.createComponentSnapshot(editor.getLocalBounds());
    EXPECT_GT(pixels::countPixels(image, editor.getPlaylistTable().getBounds(), isStopRed), 2 * 60);
    EXPECT_GT(pixels::countPixels(image, view.getBounds(), isStopRed), 100) << "the bar at the track's end";

    const auto folder = pixels::evidenceFolder();
    ASSERT_TRUE(folder.createDirectory());
    const auto picture = folder.getChildFile("stop-marks.png");
    ASSERT_TRUE(pixels::savePng(image, picture));
    std::cout << "evidence: " << picture.getFullPathName() << std::endl;
}
