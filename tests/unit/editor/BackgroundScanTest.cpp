#include "WindowTestSupport.h"
#include "media/DecodedLengthCache.h"
#include "media/DirectoryScanner.h"
#include "media/ReelboxFormats.h"
#include "support/SilentFlac.h"

#include <gtest/gtest.h>

using windowtest::EditorRig;
using windowtest::pumpMessagesUntil;
using windowtest::waitForScan;
using Command = ReelboxEditor::Command;

namespace
{
// A tree whose scan order differs from plain name order: subfolders before files, numbers by
// value, a hidden file left out, an unsupported file skipped.
void writeTree(EditorRig& rig, const juce::String& root)
{
    for (const auto* name : {"Track 10.wav", "Track 2.wav", "b/inner.aiff", "a/deep/z.wav", "a/first.wav",
                             ".hidden.wav", "notes.txt", "Track 9.WAV"})
    {
        const juce::String path = root + "/" + name;
        if (path.endsWith(".txt"))
        {
            rig.folder.file(path).getParentDirectory().createDirectory();
            rig.folder.file(path).replaceWithText("text");
        }
        else
        {
            rig.writeTrack(path, 0.05);
        }
    }
}

// The names of this process's threads, as the kernel lists them.
juce::StringArray threadNames()
{
    juce::StringArray names;
    for (const auto& task : juce::RangedDirectoryIterator(juce::File("/proc/self/task"), false, "*",
                                                          juce::File::findDirectories))
        names.add(task.getFile().getChildFile("comm").loadFileAsString().trim());
    names.sort(false);
    return names;
}

int threadCount()
{
    return threadNames().size();
}

// The audio files of the tree in the order of the scanner's walk, taken on this thread.
juce::StringArray synchronousScanOrder(const juce::File& folder)
{
    juce::AudioFormatManager formats;
    ReelboxFormats::registerAll(formats);
    const juce::WildcardFileFilter audioFiles(formats.getWildcardForAllFormats(), {}, "Audio");
    juce::StringArray paths;
    DirectoryScanner scanner;
    scanner.scan(folder,
                 [&](const juce::File& file)
                 {
                     if (audioFiles.isFileSuitable(file))
                         paths.add(file.getFullPathName());
                 });
    return paths;
}
} // namespace

TEST(AddPathCommand, ScansInTheBackgroundInTheOrderOfTheBlockingScan)
{
    EditorRig rig;
    writeTree(rig, "tree");
    const auto root = rig.folder.file("tree");

    rig.click(Command::addPathCommand);
    ASSERT_EQ(rig.dialogs->fileRequests.size(), 1u);
    const auto& request = rig.dialogs->fileRequests[0];
    EXPECT_EQ(request.kind, EditorDialogs::FileKind::openFolder);
    EXPECT_EQ(request.title, "Choose a directory...");
    EXPECT_EQ(request.pattern, "*");

    rig.dialogs->answerFile(root);
    EXPECT_EQ(rig.editor->getConfig().get("LastUsedPath"), root.getFullPathName());
    // The click returned before the scan is over; the progress box is up meanwhile.
    EXPECT_TRUE(rig.editor->getScanProgressWindow().isVisible());

    ASSERT_TRUE(waitForScan(rig.processor));
    const auto expected = synchronousScanOrder(root);
    ASSERT_EQ(expected.size(), 6);
    EXPECT_EQ(rig.playlistPaths(), expected);
    EXPECT_TRUE(pumpMessagesUntil([&rig] { return !rig.editor->getScanProgressWindow().isVisible(); }));
    EXPECT_TRUE(windowtest::tableHasRow(rig.editor->getPlaylistTable(), 5));

    // Entries made on the message thread carry what the worker read.
    EXPECT_GT(rig.processor.getEntry(0)->getLength(), 0.0f);
    EXPECT_FLOAT_EQ(rig.processor.getEntry(0)->getSampleRate(), 8000.0f);
}

TEST(AddPathCommand, CancelledChooserChangesNothing)
{
    EditorRig rig;
    rig.click(Command::addPathCommand);
    rig.dialogs->answerFile({});
    EXPECT_EQ(rig.processor.folderScan, nullptr);
    EXPECT_FALSE(rig.editor->getConfig().getElement().hasAttribute("LastUsedPath"));
}

TEST(FolderScan, ReadEntriesGetTheirStoredPointsOnTheMessageThread)
{
    EditorRig rig;
    const auto file = rig.writeTrack("pts/one.wav", 2.0);
    rig.processor.addFile(file);
    rig.processor.getEntry(0)->setCue(1.25f);
    rig.processor.getEntry(0)->setLoopEnd(1.5f);
    rig.processor.clearPlaylist(); // stores the points

    FolderScanJob::addInBackground(rig.processor.getEngine(), {rig.folder.file("pts")});
    ASSERT_TRUE(waitForScan(rig.processor));
    ASSERT_EQ(rig.processor.getNumEntries(), 1);
    EXPECT_FLOAT_EQ(rig.processor.getEntry(0)->getCue(), 1.25f);
    EXPECT_FLOAT_EQ(rig.processor.getEntry(0)->getLoopEnd(), 1.5f);
    EXPECT_FLOAT_EQ(rig.processor.getEntry(0)->getPosition(), 1.25f);
}

TEST(FolderScan, CancelKeepsEverythingFoundSoFarInScanOrder)
{
    EditorRig rig;
    for (int i = 0; i < 60; ++i)
        rig.writeTrack("many/" + juce::String(i / 10) + "/t" + juce::String(i) + ".wav", 0.01);
    const auto root = rig.folder.file("many");
    const auto fullOrder = synchronousScanOrder(root);

    auto& job = FolderScanJob::addInBackground(rig.processor.getEngine(), {root});
    rig.editor->getScanProgressWindow().showIfScanning();
    auto& cancel = rig.editor->getScanProgressWindow().getCancelButton();
    rig.editor->getScanProgressWindow().buttonClicked(&cancel);
    EXPECT_TRUE(job.isCancelled());
    EXPECT_FALSE(cancel.isEnabled());

    ASSERT_TRUE(waitForScan(rig.processor));
    EXPECT_EQ(rig.processor.getNumEntries(), job.getNumFilesFound());
    const auto added = rig.playlistPaths();
    for (int i = 0; i < added.size(); ++i)
        EXPECT_EQ(added[i], fullOrder[i]);

    // A cancelled job takes no more work; the next request starts a new scan.
    EXPECT_FALSE(job.enqueue({root}));
    auto& next = FolderScanJob::addInBackground(rig.processor.getEngine(), {root});
    EXPECT_FALSE(next.isCancelled());
    ASSERT_TRUE(waitForScan(rig.processor));
    EXPECT_EQ(rig.processor.getNumEntries(), added.size() + fullOrder.size());
}

// Counting the frames of a long compressed file takes seconds: Cancel stops that too, and the file
// it was counting is neither added nor remembered with the length counted so far. The files read
// before it stay.
TEST(FolderScan, CancelStopsTheCountOfALongCompressedFile)
{
    EditorRig rig;
    const auto first = rig.writeTrack("long/a.wav", 0.05);
    // Eight hours in eight channels: some fifteen seconds of decoding.
    const auto hours = rig.folder.file("long/b.flac");
    ASSERT_TRUE(fixtures::writeSilentFlac(hours, 8, 8 * 3600.0));

    auto& job = FolderScanJob::addInBackground(rig.processor.getEngine(), {hours.getParentDirectory()});
    ASSERT_TRUE(pumpMessagesUntil([&job] { return job.getNumFilesFound() == 1; }));
    juce::Thread::sleep(100);
    rig.editor->getScanProgressWindow().showIfScanning();
    rig.editor->getScanProgressWindow().buttonClicked(&rig.editor->getScanProgressWindow().getCancelButton());
    // Within moments on an idle machine; the margin is for a loaded one running sanitizers.
    EXPECT_TRUE(job.waitForWorker(5000));

    ASSERT_TRUE(waitForScan(rig.processor));
    EXPECT_EQ(rig.playlistPaths(), juce::StringArray(first.getFullPathName()));
    EXPECT_EQ(DecodedLengthCache::shared().find(hours), std::nullopt);
}

TEST(FolderScan, GoesOnWhenTheEditorClosesAndIsShownByTheNextEditor)
{
    EditorRig rig;
    writeTree(rig, "tree");
    const auto root = rig.folder.file("tree");

    rig.click(Command::addPathCommand);
    rig.dialogs->answerFile(root);
    rig.editor.reset();
    ASSERT_TRUE(waitForScan(rig.processor));
    EXPECT_EQ(rig.playlistPaths(), synchronousScanOrder(root));

    // A scan whose worker is done but whose files are not yet entries is still at work: an editor
    // opened now shows its progress and then its rows.
    rig.processor.clearPlaylist();
    auto& job = FolderScanJob::addInBackground(rig.processor.getEngine(), {root});
    ASSERT_TRUE(job.waitForWorker(20000));
    ASSERT_TRUE(job.isBusy());
    rig.open();
    auto& progress = rig.editor->getScanProgressWindow();
    EXPECT_TRUE(progress.isVisible());
    EXPECT_EQ(progress.getStatusText(), "6 files found");

    ASSERT_TRUE(pumpMessagesUntil([&progress] { return !progress.isVisible(); }));
    EXPECT_EQ(rig.processor.getNumEntries(), 6);
    EXPECT_TRUE(windowtest::tableHasRow(rig.editor->getPlaylistTable(), 5));
}

// The scan's worker must end with its processor, even while read files still wait for the
// message thread, and the messages it had posted must find nothing to run.
TEST(FolderScan, ProcessorDestroyedMidScanStopsItSafely)
{
    fixtures::TempFolder folder;
    for (int i = 0; i < 80; ++i)
        ASSERT_TRUE(fixtures::writeAudioFile(folder.file("f" + juce::String(i) + ".wav"), 8000.0, 1, 80,
                                             fixtures::constant(0.0f), 16));

    const auto openEditor = [](ReelboxProcessor& processor)
    {
        return std::make_unique<ReelboxEditor>(processor, std::make_unique<windowtest::FakeEditorDialogs>(
                                                              std::make_shared<windowtest::DialogLog>()));
    };
    // The framework's shared timer thread starts (through a message) with the first timer anywhere,
    // and stays.
    struct IdleTimer : juce::Timer
    {
        void timerCallback() override {}
    } idleTimer;
    idleTimer.startTimer(60000);
    idleTimer.stopTimer();
    pumpMessagesUntil([] { return false; }, 200);
    const auto threadsBefore = threadCount();

    for (int round = 0; round < 5; ++round)
    {
        SCOPED_TRACE(round);
        auto processor = std::make_unique<ReelboxProcessor>();
        auto editor = openEditor(*processor);
        editor->addDroppedItems({folder.folder.getFullPathName()});
        juce::Thread::sleep(round * 3);
        // Mid-scan: what the worker read reaches the playlist only through the message thread,
        // which nothing pumps here.
        ASSERT_NE(processor->folderScan, nullptr);
        EXPECT_TRUE(processor->folderScan->isBusy());
        EXPECT_LT(processor->getNumEntries(), 80);
        editor.reset();
        processor.reset();
    }
    pumpMessagesUntil([] { return false; }, 100);
    // JUCE's threads are detached: one that has stopped may take a moment to leave the list.
    EXPECT_TRUE(pumpMessagesUntil([threadsBefore] { return threadCount() <= threadsBefore; }, 5000))
        << threadNames().joinIntoString(", ") << "; " << threadsBefore << " before the scans";
}

//==================================================================================================
TEST(FileDrops, AddFilesAndFoldersInTheDroppedOrder)
{
    EditorRig rig;
    const auto one = rig.writeTrack("drop/one.wav");
    writeTree(rig, "drop/tree");
    const auto two = rig.writeTrack("drop/two.aif");
    const auto tree = rig.folder.file("drop/tree");

    auto& table = rig.editor->getPlaylistTable();
    const juce::StringArray dropped{one.getFullPathName(), tree.getFullPathName(), two.getFullPathName(),
                                    "relative/ignored.wav"};
    EXPECT_TRUE(table.isInterestedInFileDrag(dropped));
    table.filesDropped(dropped, 10, 10);
    ASSERT_TRUE(waitForScan(rig.processor));

    juce::StringArray expected{one.getFullPathName()};
    expected.addArray(synchronousScanOrder(tree));
    expected.add(two.getFullPathName());
    EXPECT_EQ(rig.playlistPaths(), expected);
}

TEST(FileDrops, FilesAloneGoThroughTheBackgroundJobAndQueueBehindARunningScan)
{
    EditorRig rig;
    const auto one = rig.writeTrack("one.wav");
    rig.editor->addDroppedItems({one.getFullPathName()});
    // The file is read on the job's thread, never on the message thread that dropped it.
    ASSERT_NE(rig.processor.folderScan, nullptr);
    ASSERT_TRUE(waitForScan(rig.processor));
    EXPECT_EQ(rig.playlistPaths(), juce::StringArray(one.getFullPathName()));
    // The editor's timer shows the rows the job added.
    EXPECT_TRUE(
        pumpMessagesUntil([&rig] { return windowtest::tableHasRow(rig.editor->getPlaylistTable(), 0); }));

    writeTree(rig, "tree");
    const auto two = rig.writeTrack("two.wav");
    rig.editor->addDroppedItems({rig.folder.file("tree").getFullPathName()});
    rig.editor->addDroppedItems({two.getFullPathName()});
    ASSERT_TRUE(waitForScan(rig.processor));
    EXPECT_EQ(rig.playlistPaths().size(), 8);
    EXPECT_EQ(rig.playlistPaths()[7], two.getFullPathName());
}

TEST(FileDrops, TheTableTakesOnlyFoldersAndSupportedFiles)
{
    EditorRig rig;
    auto& table = rig.editor->getPlaylistTable();
    const auto text = rig.folder.file("a.txt");
    ASSERT_TRUE(text.replaceWithText("x"));
    const auto wave = rig.writeTrack("a.wav");

    EXPECT_FALSE(table.isInterestedInFileDrag({text.getFullPathName()}));
    EXPECT_FALSE(table.isInterestedInFileDrag({"relative.wav"}));
    EXPECT_TRUE(table.isInterestedInFileDrag({text.getFullPathName(), wave.getFullPathName()}));
    EXPECT_TRUE(table.isInterestedInFileDrag({rig.folder.folder.getFullPathName()}));

    table.fileDragEnter({wave.getFullPathName()}, 5, 5);
    EXPECT_TRUE(table.isDragHovering());
    table.fileDragExit({wave.getFullPathName()});
    EXPECT_FALSE(table.isDragHovering());
}
