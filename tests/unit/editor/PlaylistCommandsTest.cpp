/*
 * Exercises the editor's playlist commands through EditorRig. rig.click runs a command, and
 * rig.dialogs records each file request, confirmation and message so the test can check it and
 * then answer with answerFile or answerConfirmation. Processor and config changes are checked
 * after each answer. Tests call the editor's timerCallback themselves when they need the table or
 * the views brought in line with the processor. Folders are remembered under config keys such as
 * LastUsedFile and LastUsedPlaylist, with the user's music folder as the fallback, and playlist
 * loads go through a background folder scan that tests wait for.
 */
#include "WindowTestSupport.h"

#include "editor/PlaylistFileCommands.h"
#include "media/PlaylistFile.h"

#include <gtest/gtest.h>

using windowtest::EditorRig;
using Command = ReelboxEditor::Command;
using FileKind = EditorDialogs::FileKind;

namespace
{
juce::File musicFolder()
{
    // The start folder expected whenever no usable folder is remembered.
    return juce::File::getSpecialLocation(juce::File::userMusicDirectory);
}
} // namespace

//==================================================================================================
TEST(DeleteCommand, RemovesTheSelectedRowAndShowsTheCurrentEntryAgain)
{
    EditorRig rig;
    rig.addTrack("a.wav");
    rig.addTrack("b.wav");
    rig.addTrack("c.wav");
    rig.processor.selectTrack(0);
    // The timer pass points the waveform and transport views at the current entry, index 0, before
    // the delete.
    rig.editor->timerCallback();
    auto* playing = rig.processor.getEntry(0);

    rig.editor->getPlaylistTable().selectRow(2);
    // Row 2 (c.wav) is selected, so only that row goes, and the current index 0 is left alone.
    rig.click(Command::deleteCommand);

    EXPECT_EQ(rig.playlistPaths(), juce::StringArray(rig.folder.file("a.wav").getFullPathName(),
                                                     rig.folder.file("b.wav").getFullPathName()));
    EXPECT_EQ(rig.processor.getCurrentIndex(), 0);
    // The current index did not change, so the timer would never point the views again.
    EXPECT_EQ(rig.editor->getWaveformView().getEntry(), playing);
    EXPECT_EQ(rig.editor->getTransportPanel().getCurrentEntry(), playing);
}

TEST(DeleteCommand, OfTheCurrentRowShowsTheTrackThatBecameCurrent)
{
    EditorRig rig;
    rig.addTrack("a.wav");
    rig.addTrack("b.wav");
    // After the current row 1 is deleted, c.wav slides into index 1 and becomes current, and the
    // views follow it without another timer pass.
    auto* third = rig.addTrack("c.wav");
    rig.processor.selectTrack(1);
    rig.editor->timerCallback();
    ASSERT_EQ(rig.editor->getPlaylistTable().getSelectedRow(0), 1);

    rig.click(Command::deleteCommand);

    ASSERT_EQ(rig.processor.getNumEntries(), 2);
    EXPECT_EQ(rig.processor.getCurrentIndex(), 1);
    EXPECT_EQ(rig.processor.getEntry(1), third);
    EXPECT_EQ(rig.editor->getWaveformView().getEntry(), third);
    EXPECT_EQ(rig.editor->getTransportPanel().getCurrentEntry(), third);
}

TEST(DeleteCommand, WithoutSelectionBeforeAnyTrackWasCurrentMakesTheFirstCurrentAndRemovesNothing)
{
    EditorRig rig;
    auto* first = rig.addTrack("a.wav");
    rig.addTrack("b.wav");
    rig.editor->timerCallback();
    // -1 in the engine's transport means no track has been current yet.
    ASSERT_EQ(rig.processor.getEngine().getTransport().currentIndex.load(), -1);
    ASSERT_EQ(rig.editor->getPlaylistTable().getSelectedRow(0), -1);

    // With no selection and nothing current, delete removes nothing and makes index 0 current.
    rig.click(Command::deleteCommand);

    EXPECT_EQ(rig.processor.getNumEntries(), 2);
    EXPECT_EQ(rig.processor.getCurrentIndex(), 0);
    EXPECT_EQ(rig.editor->getWaveformView().getEntry(), first);
    EXPECT_EQ(rig.editor->getTransportPanel().getCurrentEntry(), first);
}

TEST(DeleteCommand, WithoutSelectionRemovesNothing)
{
    EditorRig rig;
    rig.addTrack("a.wav");
    auto* second = rig.addTrack("b.wav");
    rig.processor.selectTrack(1);
    rig.editor->timerCallback();
    // Row 1 is current but no row is selected, so delete removes nothing and index 1 stays
    // current.
    rig.editor->getPlaylistTable().deselectAllRows();

    rig.click(Command::deleteCommand);

    EXPECT_EQ(rig.processor.getNumEntries(), 2);
    EXPECT_EQ(rig.processor.getCurrentIndex(), 1);
    EXPECT_EQ(rig.editor->getWaveformView().getEntry(), second);
}

TEST(ClearCommand, EmptiesThePlaylistTheTableAndTheViews)
{
    EditorRig rig;
    rig.addTrack("a.wav");
    rig.addTrack("b.wav");
    rig.processor.selectTrack(1);
    rig.editor->timerCallback();

    rig.click(Command::clearCommand);

    EXPECT_EQ(rig.processor.getNumEntries(), 0);
    EXPECT_EQ(rig.editor->getPlaylistTableModel().getNumRows(), 0);
    EXPECT_FALSE(windowtest::tableHasRow(rig.editor->getPlaylistTable(), 0));
    EXPECT_EQ(rig.editor->getWaveformView().getEntry(), nullptr);
    EXPECT_EQ(rig.editor->getTransportPanel().getCurrentEntry(), nullptr);

    // After the timer pass the editor's remembered track index is -1 and no row is left selected
    // in the empty table.
    rig.editor->timerCallback();
    EXPECT_EQ(rig.editor->getLastTrackIndex(), -1);
    EXPECT_EQ(rig.editor->getPlaylistTable().getSelectedRow(0), -1);
}

TEST(RowClicks, MakeTheClickedTrackCurrentAtOnce)
{
    EditorRig rig;
    rig.addTrack("a.wav");
    auto* second = rig.addTrack("b.wav");
    rig.processor.selectTrack(0);
    rig.editor->timerCallback();

    auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    // The event component and the originator are both the editor, with a click count of 1 and no
    // drag.
    const juce::MouseEvent click(mouse, {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, rig.editor.get(),
                                 rig.editor.get(), juce::Time::getCurrentTime(), {},
                                 juce::Time::getCurrentTime(), 1, false);
    // A single click on row 1 makes it current at once and leaves the player stopped; the
    // selection follows only at the next timer pass.
    rig.editor->getPlaylistTableModel().cellClicked(1, ReelboxEditor::titleColumn, click);

    EXPECT_EQ(rig.processor.getCurrentIndex(), 1);
    EXPECT_TRUE(rig.processor.stopped.load());
    EXPECT_EQ(rig.editor->getWaveformView().getEntry(), second);
    EXPECT_EQ(rig.editor->getTransportPanel().getCurrentEntry(), second);

    rig.editor->timerCallback();
    EXPECT_EQ(rig.editor->getPlaylistTable().getSelectedRow(0), 1);

    // A double click on another column does the same for row 0.
    rig.editor->getPlaylistTableModel().cellDoubleClicked(0, ReelboxEditor::fileColumn, click);
    EXPECT_EQ(rig.processor.getCurrentIndex(), 0);
}

//==================================================================================================
TEST(AddFileCommand, AddsTheChosenFileAndRemembersItsFolder)
{
    EditorRig rig;
    // writeTrack writes real audio with title and artist tags; the title "One" is read back into
    // the entry below.
    const auto track = rig.writeTrack("music/one.wav", 1.0, "One", "Band");

    rig.click(Command::addFileCommand);
    ASSERT_EQ(rig.dialogs->fileRequests.size(), 1u);
    const auto& request = rig.dialogs->fileRequests[0];
    EXPECT_EQ(request.kind, FileKind::openFile);
    EXPECT_EQ(request.title, "Choose a file to open...");
    EXPECT_EQ(request.start, musicFolder());
    EXPECT_EQ(request.pattern, rig.processor.getFormatManager().getWildcardForAllFormats());

    rig.dialogs->answerFile(track);
    ASSERT_EQ(rig.processor.getNumEntries(), 1);
    EXPECT_EQ(rig.processor.getEntry(0)->getTitle(), "One");
    EXPECT_TRUE(windowtest::tableHasRow(rig.editor->getPlaylistTable(), 0));
    // The parent folder's path is stored, not the file's own path.
    EXPECT_EQ(rig.editor->getConfig().get("LastUsedFile"), track.getParentDirectory().getFullPathName());

    // The next chooser opens there.
    rig.click(Command::addFileCommand);
    EXPECT_EQ(rig.dialogs->fileRequests.back().start, track.getParentDirectory());
}

TEST(AddFileCommand, CancelChangesNothingAndAnUnsupportedFileIsNotAdded)
{
    EditorRig rig;
    rig.click(Command::addFileCommand);
    // An empty File is how the rig answers a cancelled chooser; neither an entry nor the
    // LastUsedFile key is written.
    rig.dialogs->answerFile({});
    EXPECT_EQ(rig.processor.getNumEntries(), 0);
    EXPECT_FALSE(rig.editor->getConfig().getElement().hasAttribute("LastUsedFile"));

    const auto text = rig.folder.file("notes/readme.txt");
    text.getParentDirectory().createDirectory();
    ASSERT_TRUE(text.replaceWithText("not audio"));
    rig.click(Command::addFileCommand);
    rig.dialogs->answerFile(text);
    EXPECT_EQ(rig.processor.getNumEntries(), 0);
    // A file that cannot be added still has its folder remembered.
    EXPECT_EQ(rig.editor->getConfig().get("LastUsedFile"), text.getParentDirectory().getFullPathName());
}

TEST(RememberedFolders, FallBackToTheMusicFolderWhenMissingOrNotAbsolute)
{
    EditorRig rig;
    auto& config = rig.editor->getConfig();
    const std::vector<std::pair<juce::String, juce::File>> cases{
        {rig.folder.folder.getFullPathName(), rig.folder.folder},
        {rig.folder.file("gone").getFullPathName(), musicFolder()},
        {"relative/folder", musicFolder()},
        {"", musicFolder()},
    };
    for (const auto& [remembered, expected] : cases)
    {
        config.set("LastUsedPath", remembered);
        // Only an existing absolute folder is kept. A missing folder, a relative path and an empty
        // value all fall back to the music folder.
        EXPECT_EQ(rig.editor->getFileCommands().getStartFolder("LastUsedPath"), expected) << remembered;
    }
}

//==================================================================================================
namespace
{
struct SaveCase
{
    const char* name;
    const char* chosenName;
    const char* writtenName;
    bool targetExists;
    // Used only when `asks` in the test body is true; otherwise it is ignored.
    bool confirm; // the answer to "File exists, overwrite?", when it is asked
    bool expectWritten;
};

class SaveCommand : public ::testing::TestWithParam<SaveCase>
{
};

// Gives each parameter its case name in gtest's failure output.
void PrintTo(const SaveCase& c, std::ostream* os)
{
    *os << c.name;
}
} // namespace

// The extension is kept for .xml in any case and for .m3u8; anything else gets .xml appended, so
// "mylist.txt" becomes "mylist.txt.xml" and "mylist.m3u" becomes "mylist.m3u.xml". The question is
// asked only when the completed name differs from the chosen one and already exists.
TEST_P(SaveCommand, CompletesTheExtensionAndAsksBeforeOverwritingTheCompletedName)
{
    const auto& c = GetParam();
    EditorRig rig;
    rig.addTrack("a.wav");
    rig.addTrack("b.wav");

    const auto lists = rig.folder.file("lists");
    ASSERT_TRUE(lists.createDirectory());
    const auto written = lists.getChildFile(c.writtenName);
    if (c.targetExists)
    {
        ASSERT_TRUE(written.replaceWithText("old content"));
    }

    rig.click(Command::saveCommand);
    ASSERT_EQ(rig.dialogs->fileRequests.size(), 1u);
    const auto& request = rig.dialogs->fileRequests[0];
    EXPECT_EQ(request.kind, FileKind::saveFile);
    EXPECT_EQ(request.title, "Choose a file to save...");
    EXPECT_EQ(request.pattern, "*.xml;*.m3u8");

    rig.dialogs->answerFile(lists.getChildFile(c.chosenName));
    // The folder is remembered as soon as a file is chosen, so this holds even when the overwrite
    // is later declined.
    EXPECT_EQ(rig.editor->getConfig().get("LastUsedPlaylist"), lists.getFullPathName());

    // "XmlChosenOverExisting" is not asked here, since its chosen and written names are equal;
    // "CompletedExistsOk" is, because "mylist" becomes the existing "mylist.xml".
    const bool asks = c.targetExists && juce::String(c.chosenName) != c.writtenName;
    ASSERT_EQ(rig.dialogs->confirmations.size(), asks ? 1u : 0u);
    if (asks)
    {
        EXPECT_EQ(rig.dialogs->confirmations[0].title, "Overwrite");
        EXPECT_EQ(rig.dialogs->confirmations[0].message, "File exists, overwrite?");
        rig.dialogs->answerConfirmation(c.confirm);
    }

    juce::StringArray saved;
    if (c.expectWritten)
    {
        ASSERT_TRUE(PlaylistFile::load(written, saved)) << written.loadFileAsString();
        EXPECT_EQ(saved, rig.playlistPaths());
    }
    else
    {
        // A declined overwrite leaves the old file exactly as it was.
        EXPECT_EQ(written.loadFileAsString(), "old content");
    }
    EXPECT_TRUE(rig.dialogs->messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Names, SaveCommand,
    ::testing::Values(SaveCase{"NoExtension", "mylist", "mylist.xml", false, false, true},
                      SaveCase{"UpperCaseXml", "mylist.XML", "mylist.XML", false, false, true},
                      SaveCase{"OtherExtension", "mylist.txt", "mylist.txt.xml", false, false, true},
                      SaveCase{"XmlChosenOverExisting", "mylist.xml", "mylist.xml", true, false, true},
                      SaveCase{"CompletedExistsOk", "mylist", "mylist.xml", true, true, true},
                      SaveCase{"CompletedExistsCancel", "mylist", "mylist.xml", true, false, false},
                      SaveCase{"M3u8", "mylist.m3u8", "mylist.m3u8", false, false, true},
                      SaveCase{"M3uIsSavedAsXml", "mylist.m3u", "mylist.m3u.xml", false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SaveCommandChooser, CancelWritesNothingAndRemembersNothing)
{
    EditorRig rig;
    rig.addTrack("a.wav");
    rig.click(Command::saveCommand);
    // The proposed start is a file inside the music folder, not the folder alone.
    EXPECT_EQ(rig.dialogs->fileRequests[0].start, musicFolder().getChildFile("playlist.xml"));
    rig.dialogs->answerFile({});
    EXPECT_FALSE(rig.editor->getConfig().getElement().hasAttribute("LastUsedPlaylist"));
    EXPECT_TRUE(rig.dialogs->confirmations.empty());
}

// The chooser proposes a file name, never the folder's own name ("Music" would give Music.xml): the
// name of the last playlist written, else "playlist.xml".
TEST(SaveCommandChooser, ProposesTheLastSavedPlaylistsNameOrPlaylistXml)
{
    EditorRig rig;
    rig.addTrack("a.wav");
    const auto lists = rig.folder.file("lists");
    ASSERT_TRUE(lists.createDirectory());

    rig.click(Command::saveCommand);
    EXPECT_EQ(rig.dialogs->fileRequests.back().start, musicFolder().getChildFile("playlist.xml"));
    rig.dialogs->answerFile(lists.getChildFile("friday show"));
    // The name typed without an extension is written as "friday show.xml".
    ASSERT_TRUE(lists.getChildFile("friday show.xml").existsAsFile());

    rig.click(Command::saveCommand);
    EXPECT_EQ(rig.dialogs->fileRequests.back().start, lists.getChildFile("friday show.xml"));
    // A write that fails leaves the proposal as it was.
    rig.dialogs->answerFile(rig.folder.file("missing/folder/other.xml"));
    ASSERT_EQ(rig.dialogs->messages.size(), 1u);

    // Remembered across windows, in the folder last chosen.
    rig.editor.reset();
    // A new editor opened on the same rig reads the remembered name back, so the write that failed
    // above did not replace it.
    rig.open();
    rig.click(Command::saveCommand);
    EXPECT_EQ(rig.dialogs->fileRequests.back().start.getFileName(), "friday show.xml");

    // A hand-edited name with a folder in it is not taken.
    rig.editor->getConfig().set(PlaylistFileCommands::lastSavedPlaylistNameKey, "../../etc/x.xml");
    rig.click(Command::saveCommand);
    EXPECT_EQ(rig.dialogs->fileRequests.back().start.getFileName(), "playlist.xml");
}

TEST(SaveCommandChooser, AFailedWriteIsReported)
{
    EditorRig rig;
    rig.addTrack("a.wav");
    rig.click(Command::saveCommand);
    // A folder that does not exist cannot take the file.
    rig.dialogs->answerFile(rig.folder.file("missing/folder/list.xml"));
    ASSERT_EQ(rig.dialogs->messages.size(), 1u);
    EXPECT_EQ(rig.dialogs->messages[0].title, "Save playlist");
}

//==================================================================================================
TEST(LoadCommand, AppendsThePlaylistsTracksAfterTheExistingOnes)
{
    EditorRig rig;
    rig.addTrack("a.wav");
    rig.processor.selectTrack(0);
    const auto b = rig.writeTrack("b.wav", 1.0, "Bee", "Band");
    const auto c = rig.writeTrack("c.wav");
    const auto list = rig.folder.file("lists/list.xml");
    list.getParentDirectory().createDirectory();
    ASSERT_TRUE(PlaylistFile::save(list, {b.getFullPathName(), c.getFullPathName()}));

    rig.click(Command::loadCommand);
    ASSERT_EQ(rig.dialogs->fileRequests.size(), 1u);
    const auto& request = rig.dialogs->fileRequests[0];
    EXPECT_EQ(request.kind, FileKind::openFile);
    EXPECT_EQ(request.title, "Choose a playlist to load...");
    // Loading accepts more formats than saving does: .m3u and .pls here, against *.xml;*.m3u8 for
    // save.
    EXPECT_EQ(request.pattern, "*.xml;*.m3u;*.m3u8;*.pls");
    EXPECT_EQ(request.start, musicFolder());

    rig.dialogs->answerFile(list);
    // The tracks are read by the background job.
    ASSERT_NE(rig.processor.folderScan, nullptr);
    ASSERT_TRUE(windowtest::waitForScan(rig.processor));
    EXPECT_EQ(rig.playlistPaths(), juce::StringArray(rig.folder.file("a.wav").getFullPathName(),
                                                     b.getFullPathName(), c.getFullPathName()));
    // Appending leaves the current track where it was.
    EXPECT_EQ(rig.processor.getCurrentIndex(), 0);
    EXPECT_EQ(rig.processor.getEntry(1)->getTitle(), "Bee");
    // The editor's timer shows the rows the job added.
    EXPECT_TRUE(windowtest::pumpMessagesUntil(
        [&rig] { return windowtest::tableHasRow(rig.editor->getPlaylistTable(), 2); }));
    EXPECT_EQ(rig.editor->getConfig().get("LastUsedPlaylist"), list.getParentDirectory().getFullPathName());
    EXPECT_TRUE(rig.dialogs->messages.empty());

    rig.click(Command::loadCommand);
    EXPECT_EQ(rig.dialogs->fileRequests.back().start, list.getParentDirectory());
}

TEST(LoadCommand, AFileThatIsNotAPlaylistIsReportedAndAddsNothing)
{
    EditorRig rig;
    const auto notAList = rig.folder.file("other.xml");
    // The root element is not a playlist's, so its file element must not be added even though it
    // names a file.
    ASSERT_TRUE(notAList.replaceWithText("<something><file name=\"/x.wav\"/></something>"));

    rig.click(Command::loadCommand);
    rig.dialogs->answerFile(notAList);

    EXPECT_EQ(rig.processor.getNumEntries(), 0);
    ASSERT_EQ(rig.dialogs->messages.size(), 1u);
    EXPECT_EQ(rig.dialogs->messages[0].title, "Load playlist");
    EXPECT_EQ(rig.dialogs->messages[0].message, "This file is not a playlist.");
}

TEST(LoadCommand, CancelChangesNothing)
{
    EditorRig rig;
    rig.click(Command::loadCommand);
    rig.dialogs->answerFile({});
    EXPECT_EQ(rig.processor.getNumEntries(), 0);
    EXPECT_FALSE(rig.editor->getConfig().getElement().hasAttribute("LastUsedPlaylist"));
    EXPECT_TRUE(rig.dialogs->messages.empty());
}

//==================================================================================================
TEST(DialogCallbacks, DoNothingWhenTheyArriveAfterTheEditorClosed)
{
    EditorRig rig;
    rig.addTrack("a.wav");
    const auto target = rig.folder.file("late.xml");

    rig.click(Command::saveCommand);
    // The rig keeps the dialogs alive after the editor is destroyed; an answer arriving then must
    // write nothing.
    rig.editor.reset();
    rig.dialogs->answerFile(target);
    EXPECT_FALSE(target.exists());

    // The overwrite question too.
    rig.open();
    const auto existing = rig.folder.file("kept.xml");
    ASSERT_TRUE(existing.replaceWithText("old content"));
    rig.click(Command::saveCommand);
    // "kept" is completed to the existing "kept.xml", which leaves an overwrite question pending.
    rig.dialogs->answerFile(rig.folder.file("kept"));
    ASSERT_NE(rig.dialogs->pendingConfirmation, nullptr);
    rig.editor.reset();
    // Confirming after the editor is gone still leaves the old content in place.
    rig.dialogs->answerConfirmation(true);
    EXPECT_EQ(existing.loadFileAsString(), "old content");
}

// The marks of a loaded list arrive with its tracks (which the background job reads), and SAVE
// writes them back, on the marked rows only.
TEST(LoadCommand, StopMarksArriveWithTheTracksAndSaveWritesThemBack)
{
    EditorRig rig;
    const auto a = rig.writeTrack("a.wav");
    const auto b = rig.writeTrack("b.wav");
    const auto c = rig.writeTrack("c.wav");
    const auto list = rig.folder.file("lists/marked.xml");
    list.getParentDirectory().createDirectory();
    ASSERT_TRUE(PlaylistFile::saveItems(
        list, {{a.getFullPathName(), true}, {b.getFullPathName(), false}, {c.getFullPathName(), true}}));

    rig.click(Command::loadCommand);
    rig.dialogs->answerFile(list);
    ASSERT_TRUE(windowtest::waitForScan(rig.processor));
    ASSERT_EQ(rig.processor.getNumEntries(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rig.processor.getEntry(i)->hasStopMark(), i != 1) << i;

    rig.processor.getEntry(0)->setStopMark(false);
    rig.click(Command::saveCommand);
    const auto saved = rig.folder.file("lists/saved.xml");
    // saved.xml does not exist yet, so the save goes through without a question.
    rig.dialogs->answerFile(saved);
    std::vector<PlaylistFile::Item> items;
    ASSERT_TRUE(PlaylistFile::loadItems(saved, items));
    EXPECT_EQ(items,
              (std::vector<PlaylistFile::Item>{
                  {a.getFullPathName(), false}, {b.getFullPathName(), false}, {c.getFullPathName(), true}}));
    // Equal first and last indexes mean "stop=" occurs exactly once: only c.wav's row carries it,
    // and unmarked rows have no such attribute at all.
    EXPECT_EQ(saved.loadFileAsString().indexOf("stop="), saved.loadFileAsString().lastIndexOf("stop="));
}
