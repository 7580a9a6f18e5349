/*
 * Tests folder scanning two ways: through the engine's background scan job, whose entries land in
 * the playlist, and through DirectoryScanner directly, with its callback, cancel check, listing
 * and natural comparison. The fixture installs a capturing logger in SetUp, so every "Added ..."
 * line of a scan is recorded. makeFiles builds the tree. addFolder runs the job to its end and
 * appends its entries. playlistPaths then reads the playlist back as paths relative to the tree.
 * The tests pin down the visiting order, what is skipped, link handling and cancelling.
 */
#include "engine/FolderScanJob.h"
#include "engine/ReelboxEngine.h"
#include "media/DirectoryScanner.h"
#include "support/AudioFixtures.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Receives the scan's "Added ..." lines (ScanLog hands them to the installed juce::Logger).
class CapturingLogger : public juce::Logger
{
public:
    // May be called from the scan's worker thread, so every touch of lines holds linesLock.
    void logMessage(const juce::String& message) override
    {
        const juce::ScopedLock lock(linesLock);
        lines.add(message);
    }

    // Returns a copy taken under the lock, so the test compares a snapshot rather than the live
    // array.
    juce::StringArray getLines() const
    {
        const juce::ScopedLock lock(linesLock);
        return lines;
    }

private:
    juce::CriticalSection linesLock;
    juce::StringArray lines;
};

class DirectoryScanTest : public ::testing::Test
{
protected:
    // TearDown clears the logger before the member logger is destroyed, so juce::Logger is never
    // left pointing at it.
    void SetUp() override { juce::Logger::setCurrentLogger(&logger); }
    void TearDown() override { juce::Logger::setCurrentLogger(nullptr); }

    // Creates the given files below the tree: real audio for audio names, a line of text otherwise.
    void makeFiles(const juce::StringArray& relativePaths) const
    {
        for (const auto& relativePath : relativePaths)
        {
            const auto file = tree.file(relativePath);
            // Only these extensions get real audio (64 mono frames, 16-bit); every other name,
            // even .mp3 or .m4a, is a line of text that cannot decode.
            if (file.hasFileExtension("wav;aif;aiff"))
                ASSERT_TRUE(fixtures::writeAudioFile(file, 44100.0, 1, 64, fixtures::constant(0.25f), 16));
            else
                ASSERT_TRUE(file.getParentDirectory().createDirectory() && file.replaceWithText("not audio"));
        }
    }

    void makeLink(const juce::String& linkPath, const juce::File& target) const
    {
        // false: an existing file at the link path is not overwritten, so the assertion fails
        // instead.
        ASSERT_TRUE(target.createSymbolicLink(tree.file(linkPath), false));
    }

    juce::StringArray playlistPaths() const
    {
        juce::StringArray paths;
        for (int i = 0; i < engine.getPlaylist().size(); ++i)
            paths.add(juce::File(engine.getPlaylist().get(i)->getPath()).getRelativePathFrom(tree.folder));
        return paths;
    }

    // As +PATH adds a folder: the engine's background scan, its entries appended on this thread.
    void addFolder(const juce::File& folder)
    {
        // Waits up to 20 seconds for the worker; only once it is done are its entries appended on
        // this thread.
        auto& job = FolderScanJob::addInBackground(engine, {folder});
        ASSERT_TRUE(job.waitForWorker(20000));
        job.appendReadEntries();
    }

    juce::StringArray scanWithScanner(const juce::File& folder)
    {
        juce::StringArray paths;
        DirectoryScanner scanner;
        EXPECT_TRUE(scanner.scan(folder, [&](const juce::File& file)
                                 { paths.add(file.getRelativePathFrom(tree.folder)); }));
        return paths;
    }

    CapturingLogger logger;
    fixtures::TempFolder tree;
    // Declared last, so it is destroyed first, while the tree's files still exist.
    ReelboxEngine engine;
};

TEST_F(DirectoryScanTest, SubfoldersComeFirstThenFilesAndEveryItemIsLoggedAfterItsSubtree)
{
    makeFiles({"b.wav", "a.aif", "sub/c.wav"});
    const fixtures::TempFolder elsewhere;
    const auto playing = elsewhere.file("playing.wav");
    ASSERT_TRUE(fixtures::writeAudioFile(playing, 44100.0, 1, 64, fixtures::constant(0.25f), 16));
    // A selected entry already in the playlist: the scan must append after it and leave the
    // selection at index 0.
    engine.getPlaylist().addFile(playing);
    engine.getPlaylist().select(0);

    addFolder(tree.folder);

    auto paths = playlistPaths();
    ASSERT_EQ(paths.size(), 4);
    EXPECT_EQ(engine.getPlaylist().get(0)->getPath(), playing.getFullPathName());
    paths.remove(0);
    EXPECT_EQ(paths, juce::StringArray({"sub/c.wav", "a.aif", "b.wav"}));
    EXPECT_EQ(engine.getPlaylist().getCurrentIndex(), 0);
    // A folder's line comes after its contents: "Added c.wav" precedes "Added sub".
    EXPECT_EQ(logger.getLines(),
              juce::StringArray({"Added c.wav", "Added sub", "Added a.aif", "Added b.wav"}));
}

TEST_F(DirectoryScanTest, NamesAreInNaturalOrderIgnoringCase)
{
    makeFiles(
        {"Track 10.wav", "Track 2.wav", "track 1.WAV", "Track 9.aiff", "Disc 10/x.wav", "disc 2/y.wav"});

    addFolder(tree.folder);

    EXPECT_EQ(playlistPaths(), juce::StringArray({"disc 2/y.wav", "Disc 10/x.wav", "track 1.WAV",
                                                  "Track 2.wav", "Track 9.aiff", "Track 10.wav"}));
}

TEST_F(DirectoryScanTest, HiddenFilesAndFoldersAreNotVisited)
{
    makeFiles({".hidden.wav", ".hiddenFolder/inside.wav", "visible.wav", "folder/.also-hidden.wav"});

    addFolder(tree.folder);

    EXPECT_EQ(playlistPaths(), juce::StringArray({"visible.wav"}));
    // "folder" is still logged although its only file is hidden and adds nothing.
    EXPECT_EQ(logger.getLines(), juce::StringArray({"Added folder", "Added visible.wav"}));
}

TEST_F(DirectoryScanTest, NonAudioFilesAreSkippedButStillLogged)
{
    makeFiles({"notes.txt", "song.m4a", "take.wav.bak", "cover.jpg"});

    addFolder(tree.folder);

    EXPECT_EQ(engine.getPlaylist().size(), 0);
    EXPECT_EQ(logger.getLines(), juce::StringArray({"Added cover.jpg", "Added notes.txt", "Added song.m4a",
                                                    "Added take.wav.bak"}));
}

TEST_F(DirectoryScanTest, APathThatIsNeitherAFolderNorAnAudioFileAddsNothing)
{
    makeFiles({"notes.txt"});

    // juce::File() is the empty path; none of the three may add or log anything.
    for (const auto& path : {tree.file("notes.txt"), tree.file("missing"), juce::File()})
    {
        addFolder(path);
        EXPECT_EQ(engine.getPlaylist().size(), 0) << path.getFullPathName();
    }
    EXPECT_TRUE(logger.getLines().isEmpty());
}

TEST_F(DirectoryScanTest, LinksBackToAnAncestorAreNotFollowedAgain)
{
    makeFiles({"a.wav", "sub/c.wav", "sub/deeper/d.wav"});
    // Both links point to a folder being scanned. The log shows them logged like folders, first in
    // their folder, with nothing read through them. In sub: back, then deeper's subtree (self,
    // d.wav), "Added deeper", c.wav, "Added sub".
    makeLink("sub/back", tree.folder);
    makeLink("sub/deeper/self", tree.file("sub/deeper"));

    addFolder(tree.folder);

    EXPECT_EQ(playlistPaths(), juce::StringArray({"sub/deeper/d.wav", "sub/c.wav", "a.wav"}));
    EXPECT_EQ(logger.getLines(), juce::StringArray({"Added back", "Added self", "Added d.wav", "Added deeper",
                                                    "Added c.wav", "Added sub", "Added a.wav"}));
}

TEST_F(DirectoryScanTest, ScanningTwiceAddsEveryFileTwice)
{
    makeFiles({"one.wav", "sub/two.aif"});

    addFolder(tree.folder);
    addFolder(tree.folder);

    // No deduplication: the second scan appends the whole set again in the same order.
    EXPECT_EQ(playlistPaths(), juce::StringArray({"sub/two.aif", "one.wav", "sub/two.aif", "one.wav"}));
}

TEST_F(DirectoryScanTest, ScannerOffersEveryFileWhateverItsName)
{
    makeFiles({"z.txt", "m.wav", "inner/n.mp3"});

    // The scanner itself offers every file, whatever its name; skipping non-audio happens in the
    // job.
    EXPECT_EQ(scanWithScanner(tree.folder), juce::StringArray({"inner/n.mp3", "m.wav", "z.txt"}));
}

TEST_F(DirectoryScanTest, ScanRunsOnAThreadOtherThanTheMessageThread)
{
    makeFiles({"b.wav", "a.aif", "sub/c.wav"});

    juce::StringArray paths;
    bool completed = false;
    std::thread worker(
        [&]
        {
            DirectoryScanner scanner;
            completed = scanner.scan(tree.folder, [&](const juce::File& file)
                                     { paths.add(file.getRelativePathFrom(tree.folder)); });
        });
    // Joined before paths and completed are read, since the worker writes them with no lock.
    worker.join();

    EXPECT_TRUE(completed);
    EXPECT_EQ(paths, juce::StringArray({"sub/c.wav", "a.aif", "b.wav"}));
}

TEST_F(DirectoryScanTest, CancellingStopsBeforeTheNextItem)
{
    makeFiles({"first/1.wav", "first/2.wav", "second/3.wav", "4.wav"});

    juce::StringArray paths;
    DirectoryScanner scanner;
    // The cancel check turns true once one file is offered. It is checked before the next item, so
    // 2.wav is never offered and "first" is never finished.
    const auto completed = scanner.scan(
        tree.folder, [&](const juce::File& file) { paths.add(file.getFileName()); },
        [&] { return paths.size() >= 1; });

    EXPECT_FALSE(completed);
    EXPECT_EQ(paths, juce::StringArray({"1.wav"}));
    // "first" gets no line, because its subtree did not complete.
    EXPECT_EQ(logger.getLines(), juce::StringArray({"Added 1.wav"}));
}

TEST_F(DirectoryScanTest, ListingPutsFoldersFirstAndBreaksTiesByCharacterOrder)
{
    makeFiles({"b.wav", "a.wav", "A.wav", "1.wav", "01.wav", "Zed/x.wav", "alpha/y.wav"});

    juce::StringArray names;
    DirectoryScanner scanner;
    for (const auto& item : scanner.listFolder(tree.folder))
        names.add(item.name);

    // Case and leading zeros are ignored, so "01.wav"/"1.wav" and "A.wav"/"a.wav" compare equal;
    // the ties go by character order, '0' before '1' and 'A' before 'a'. "alpha" precedes "Zed"
    // because case is ignored.
    EXPECT_EQ(names, juce::StringArray({"alpha", "Zed", "01.wav", "1.wav", "A.wav", "a.wav", "b.wav"}));
}

struct NaturalCase
{
    const char* before;
    const char* after;
};

TEST(DirectoryScannerNaturalOrder, OrdersDigitRunsByValueAndIgnoresCase)
{
    // The 20- and 21-digit runs both exceed a 64-bit integer, yet must still order by value. A
    // digit sorts before a letter ("2" < "abc"), and a prefix sorts first.
    const NaturalCase cases[] = {
        {"Track 2.wav", "Track 10.wav"},
        {"track 2.wav", "TRACK 10.wav"},
        {"Track 9.wav", "Track 010.wav"},
        {"a.wav", "B.wav"},
        {"A.wav", "b.wav"},
        {"x1y2", "x1y10"},
        {"abc", "abcd"},
        {"2", "abc"},
        {"v99999999999999999999", "v100000000000000000000"},
        {"0", "1"},
        {"Track 1", "Track 1 b"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.before) + " < " + c.after);
        // Both directions are checked, so the comparison must be antisymmetric, not merely
        // nonzero.
        EXPECT_LT(DirectoryScanner::compareNatural(c.before, c.after), 0);
        EXPECT_GT(DirectoryScanner::compareNatural(c.after, c.before), 0);
    }
}

TEST(DirectoryScannerNaturalOrder, NamesDifferingOnlyInCaseOrLeadingZerosCompareEqual)
{
    const NaturalCase cases[] = {
        {"Track 2.WAV", "track 2.wav"}, {"Track 002", "Track 2"}, {"", ""}, {"00", "0"}};

    for (const auto& c : cases)
        EXPECT_EQ(DirectoryScanner::compareNatural(c.before, c.after), 0) << c.before << " / " << c.after;
}
} // namespace
