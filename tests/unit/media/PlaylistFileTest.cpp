/*
 * Tests playlist saving and loading through ReelboxEngine's playlist and through PlaylistFile's
 * own functions. It covers the XML layout written, escaping, order and duplicates. On loading, it
 * checks that entries are appended, relative names are resolved, unsuitable elements are skipped,
 * and other files are refused without touching the list. It also checks that loading reads no
 * outside file, that a failed save changes nothing, and that stop marks leave the bytes of an
 * unmarked list unchanged. Each test gets a fresh temporary folder and engine from the fixture.
 */
#include "support/PlaylistTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class PlaylistFileTest : public ::testing::Test
{
protected:
    // Paths need not exist: addFile lists unreadable files with acceptable names.
    juce::String track(const juce::String& relativePath) const
    {
        // Gives an absolute path inside the test's temporary folder, so saved and expected names
        // compare as full paths.
        return folder.file(relativePath).getFullPathName();
    }

    static void addAll(ReelboxEngine& target, const juce::StringArray& paths)
    {
        // Adds in the given order, so a repeated path becomes a second entry.
        for (const auto& path : paths)
            target.getPlaylist().addFile(juce::File(path));
    }

    static juce::StringArray pathsOf(const ReelboxEngine& source)
    {
        const auto& playlist = source.getPlaylist();
        juce::StringArray paths;
        // Reads back each entry's path in playlist order, the form the tests compare against.
        for (int i = 0; i < playlist.size(); ++i)
            paths.add(playlist.get(i)->getPath());
        return paths;
    }

    juce::File writePlaylistText(const juce::String& text) const
    {
        // Always writes list.xml, so calling this again replaces the earlier text.
        const auto file = folder.file("list.xml");
        EXPECT_TRUE(file.replaceWithText(text));
        return file;
    }

    fixtures::TempFolder folder;
    ReelboxEngine engine;
};

TEST_F(PlaylistFileTest, SaveWritesOneFileElementPerEntryInPlaylistOrder)
{
    // The first path occurs twice and one path sits in a subfolder that was never created. Each
    // entry must still be written, in order.
    const juce::StringArray paths{track("one.wav"), track("two.aif"), track("one.wav"),
                                  track("sub/three.wav")};
    addAll(engine, paths);
    const auto file = folder.file("saved.xml");

    ASSERT_TRUE(engine.getPlaylist().save(file));

    const auto text = file.loadFileAsString();
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_FALSE(text.contains("<!DOCTYPE"));

    const auto root = juce::parseXML(text);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getTagName(), "playlist");
    EXPECT_EQ(root->getNumAttributes(), 0);
    juce::StringArray written;
    // Every child must be a bare file element with only a name attribute. The collected names must
    // equal the added paths, duplicates included.
    for (const auto* child : root->getChildIterator())
    {
        EXPECT_EQ(child->getTagName(), "file");
        EXPECT_EQ(child->getNumAttributes(), 1);
        EXPECT_EQ(child->getNumChildElements(), 0);
        written.add(child->getStringAttribute("name"));
    }
    EXPECT_EQ(written, paths);
}

TEST_F(PlaylistFileTest, AmpersandInAPathIsEscapedAndReadsBackUnchanged)
{
    // The name holds &, < and >. The file must carry them as entity references, and loading must
    // give back the identical path.
    const auto path = track("Rock & Roll/A&B <live>.wav");
    engine.getPlaylist().addFile(juce::File(path));
    const auto file = folder.file("amp.xml");
    ASSERT_TRUE(engine.getPlaylist().save(file));

    const auto text = file.loadFileAsString();
    EXPECT_TRUE(text.contains("Rock &amp; Roll/A&amp;B &lt;live&gt;.wav"));

    ReelboxEngine other;
    ASSERT_TRUE(playlist_test::loadPlaylist(other, file));
    EXPECT_EQ(pathsOf(other), juce::StringArray(path));
}

TEST_F(PlaylistFileTest, EmptyPlaylistHasARootWithoutChildrenAndLoadsAsNothing)
{
    const auto file = folder.file("empty.xml");
    ASSERT_TRUE(engine.getPlaylist().save(file));

    const auto root = juce::parseXML(file);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getTagName(), "playlist");
    EXPECT_EQ(root->getNumChildElements(), 0);

    // Loading a playlist with no children succeeds and adds nothing to the engine.
    EXPECT_TRUE(playlist_test::loadPlaylist(engine, file));
    EXPECT_EQ(engine.getPlaylist().size(), 0);
}

TEST_F(PlaylistFileTest, LoadAfterSaveAppendsTheSamePathsKeepingTheCurrentTrack)
{
    const juce::StringArray saved{track("b.wav"), track("a.aiff"), track("b.wav"), track("missing/c.WAV")};
    addAll(engine, saved);
    const auto file = folder.file("round.xml");
    ASSERT_TRUE(engine.getPlaylist().save(file));

    ReelboxEngine other;
    other.getPlaylist().addFile(juce::File(track("already.wav")));
    // The receiving playlist already holds a selected entry. Loading appends after it and leaves
    // index 0 current.
    other.getPlaylist().select(0);
    ASSERT_TRUE(playlist_test::loadPlaylist(other, file));

    auto expected = saved;
    expected.insert(0, track("already.wav"));
    EXPECT_EQ(pathsOf(other), expected);
    EXPECT_EQ(other.getPlaylist().getCurrentIndex(), 0);

    // A second save over the first replaces it whole.
    engine.getPlaylist().clear();
    engine.getPlaylist().addFile(juce::File(track("only.wav")));
    // Saving over the same file must replace it whole, so loading it gives only the new entry.
    ASSERT_TRUE(engine.getPlaylist().save(file));
    engine.getPlaylist().clear();
    ASSERT_TRUE(playlist_test::loadPlaylist(engine, file));
    EXPECT_EQ(pathsOf(engine), juce::StringArray(track("only.wav")));
}

TEST_F(PlaylistFileTest, LoadSkipsChildrenThatAreNotFileElementsWithAName)
{
    // Only the first and last elements qualify: a lowercase file element with a non-empty name, as
    // addFile accepts it. A track element, a file without a name or with an empty one, File in
    // other case and the .txt name are skipped. Extra attributes and text inside an element do not
    // matter.
    const auto file = writePlaylistText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                        "<playlist>\n"
                                        "  <file name=\"" +
                                        track("a.wav") +
                                        "\"/>\n"
                                        "  <track name=\"" +
                                        track("b.wav") +
                                        "\"/>\n"
                                        "  <file/>\n"
                                        "  <file name=\"\"/>\n"
                                        "  <File name=\"" +
                                        track("c.wav") +
                                        "\"/>\n"
                                        "  <file name=\"" +
                                        track("notes.txt") +
                                        "\"/>\n"
                                        "  <file title=\"x\" name=\"" +
                                        track("d.aif") +
                                        "\">text</file>\n"
                                        "</playlist>\n");

    ASSERT_TRUE(playlist_test::loadPlaylist(engine, file));

    EXPECT_EQ(pathsOf(engine), juce::StringArray(track("a.wav"), track("d.aif")));
}

TEST_F(PlaylistFileTest, RelativeNamesAreTakenFromThePlaylistsFolder)
{
    // The relative name is joined to the playlist file's folder, here the temporary folder.
    const auto file = writePlaylistText("<playlist><file name=\"songs/a.wav\"/></playlist>");

    ASSERT_TRUE(playlist_test::loadPlaylist(engine, file));

    EXPECT_EQ(pathsOf(engine), juce::StringArray(track("songs/a.wav")));
}

TEST_F(PlaylistFileTest, LoadRejectsFilesThatAreNotPlaylistFiles)
{
    struct Case
    {
        const char* what;
        const char* text; // null: the file does not exist
    };
    // Each text gives a file that load must refuse: a root other than lowercase playlist, XML left
    // unclosed, plain text, empty text, or no file at all. For a null text the file is never
    // created.
    const Case cases[] = {
        {"another root", "<list><file name=\"/x/a.wav\"/></list>"},
        {"root in other case", "<Playlist><file name=\"/x/a.wav\"/></Playlist>"},
        {"unclosed element", "<playlist><file name=\"/x/a.wav\">"},
        {"unclosed root", "<playlist><file name=\"/x/a.wav\"/>"},
        {"not XML", "/x/a.wav\n/x/b.wav\n"},
        {"empty file", ""},
        {"missing file", nullptr},
    };

    engine.getPlaylist().addFile(juce::File(track("kept.wav")));
    for (const auto& c : cases)
    {
        const auto file = folder.file(juce::String("case-") + c.what + ".xml");
        if (c.text != nullptr)
        {
            ASSERT_TRUE(file.replaceWithText(c.text));
        }

        // A refused load must leave the one entry already present untouched.
        EXPECT_FALSE(playlist_test::loadPlaylist(engine, file)) << c.what;
        EXPECT_EQ(pathsOf(engine), juce::StringArray(track("kept.wav"))) << c.what;
    }
}

TEST_F(PlaylistFileTest, LoadReadsNoFileButThePlaylist)
{
    // A document type naming another file would otherwise let that file's text into the paths.
    ASSERT_TRUE(folder.file("other.dtd").replaceWithText("<!ENTITY other \"/x/from-other-file.wav\">"));
    // The document type names the external file, and the name uses its entity. Whatever load
    // returns, no path may carry that file's text.
    const auto file = writePlaylistText("<!DOCTYPE playlist SYSTEM \"other.dtd\">"
                                        "<playlist><file name=\"&other;\"/></playlist>");

    playlist_test::loadPlaylist(engine, file);

    for (const auto& path : pathsOf(engine))
        EXPECT_FALSE(path.contains("from-other-file")) << path;
}

TEST_F(PlaylistFileTest, FailedSaveReportsFailureAndLeavesTheTargetAlone)
{
    engine.getPlaylist().addFile(juce::File(track("a.wav")));

    // A path under a plain file cannot be created, and the plain file must keep its text.
    const auto notAFolder = folder.file("plain");
    ASSERT_TRUE(notAFolder.replaceWithText("plain"));
    EXPECT_FALSE(engine.getPlaylist().save(notAFolder.getChildFile("list.xml")));
    EXPECT_EQ(notAFolder.loadFileAsString(), "plain");

    // A target that is a folder with a file inside cannot be replaced, and its content must stay.
    const auto targetIsAFolder = folder.file("taken");
    ASSERT_TRUE(targetIsAFolder.getChildFile("inside.txt").create());
    EXPECT_FALSE(engine.getPlaylist().save(targetIsAFolder));
    EXPECT_TRUE(targetIsAFolder.getChildFile("inside.txt").existsAsFile());

    // No temporary file is left beside the targets.
    EXPECT_EQ(folder.folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 2);
}
} // namespace

//==================================================================================================
// Stop marks in the playlist file.
namespace
{
// What the playlist file's writer produced before it knew stop marks, for these four paths (taken
// from that writer as it was). An unmarked list must keep these bytes: other programs, and older
// versions of this one, read it.
const char* const pathsBeforeMarks[] = {"/music/a.wav", "/music/Rock & Roll/b <live>.aiff", "/music/a.wav",
                                        "/music/sub/\xc3\x9cn\xc3\xafode \xe2\x80\x93 c.flac"};
// Line ends are CR LF, with a blank line after the declaration. &, < and > become entity
// references, and non-ASCII characters become numeric character references. A writer change that
// alters any of these bytes fails the tests below.
const char* const bytesBeforeMarks = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<playlist>\r\n"
                                     "  <file name=\"/music/a.wav\"/>\r\n"
                                     "  <file name=\"/music/Rock &amp; Roll/b &lt;live&gt;.aiff\"/>\r\n"
                                     "  <file name=\"/music/a.wav\"/>\r\n"
                                     "  <file name=\"/music/sub/&#220;n&#239;ode &#8211; c.flac\"/>\r\n"
                                     "</playlist>\r\n";

juce::MemoryBlock bytesOf(const juce::File& file)
{
    juce::MemoryBlock block;
    EXPECT_TRUE(file.loadFileAsData(block)) << file.getFullPathName();
    return block;
}

juce::MemoryBlock bytesOf(const char* text)
{
    // strlen leaves out the terminating zero, so the block compares equal to the file's bytes.
    return juce::MemoryBlock(text, strlen(text));
}

std::vector<bool> marksOf(const ReelboxEngine& engine)
{
    std::vector<bool> marks;
    for (int i = 0; i < engine.getPlaylist().size(); ++i)
        marks.push_back(engine.getPlaylist().get(i)->hasStopMark());
    return marks;
}
} // namespace

TEST_F(PlaylistFileTest, AnUnmarkedListHasTheBytesItHadBeforeMarksOnEveryRoad)
{
    juce::StringArray paths;
    std::vector<PlaylistFile::Item> items;
    for (const auto* path : pathsBeforeMarks)
    {
        paths.add(juce::String::fromUTF8(path));
        items.push_back({juce::String::fromUTF8(path), false});
    }

    // The two writers of the file format.
    const auto byPaths = folder.file("by-paths.xml");
    const auto byItems = folder.file("by-items.xml");
    // save takes bare paths, and saveItems takes items whose marks are all false. Both must
    // produce the reference bytes.
    ASSERT_TRUE(PlaylistFile::save(byPaths, paths));
    ASSERT_TRUE(PlaylistFile::saveItems(byItems, items));
    EXPECT_EQ(bytesOf(byPaths), bytesOf(bytesBeforeMarks));
    EXPECT_EQ(bytesOf(byItems), bytesOf(bytesBeforeMarks));

    // The user's road: an old list loaded into the playlist and saved again comes out the same.
    const auto old = folder.file("old.xml");
    ASSERT_TRUE(old.replaceWithData(bytesBeforeMarks, strlen(bytesBeforeMarks)));
    // Loading the reference text must give the four paths unmarked. Saving the engine's playlist
    // must then reproduce the reference bytes.
    ASSERT_TRUE(playlist_test::loadPlaylist(engine, old));
    EXPECT_EQ(pathsOf(engine), paths);
    EXPECT_EQ(marksOf(engine), std::vector<bool>(4, false));
    const auto resaved = folder.file("resaved.xml");
    ASSERT_TRUE(engine.getPlaylist().save(resaved));
    EXPECT_EQ(bytesOf(resaved), bytesOf(bytesBeforeMarks));
}

TEST_F(PlaylistFileTest, StopMarksAreWrittenOnMarkedRowsOnlyAndComeBackWithTheList)
{
    addAll(engine, {"/music/a.wav", "/music/b.wav", "/music/c.wav", "/music/d.wav"});
    // Marks go on rows 1 and 3. Only those rows get stop="1" after the name; the other rows keep
    // the unmarked form.
    engine.getPlaylist().setStopMark(1, true);
    engine.getPlaylist().setStopMark(3, true);
    const auto file = folder.file("marked.xml");
    ASSERT_TRUE(engine.getPlaylist().save(file));

    EXPECT_EQ(bytesOf(file), bytesOf("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<playlist>\r\n"
                                     "  <file name=\"/music/a.wav\"/>\r\n"
                                     "  <file name=\"/music/b.wav\" stop=\"1\"/>\r\n"
                                     "  <file name=\"/music/c.wav\"/>\r\n"
                                     "  <file name=\"/music/d.wav\" stop=\"1\"/>\r\n"
                                     "</playlist>\r\n"))
        << file.loadFileAsString();

    ReelboxEngine other;
    ASSERT_TRUE(playlist_test::loadPlaylist(other, file));
    EXPECT_EQ(pathsOf(other), pathsOf(engine));
    EXPECT_EQ(marksOf(other), (std::vector<bool>{false, true, false, true}));

    // A reader that knows paths only (as every earlier version) takes the marked list whole.
    juce::StringArray paths;
    // PlaylistFile::load reads paths only and must accept the marked file, ignoring the stop
    // attribute.
    ASSERT_TRUE(PlaylistFile::load(file, paths));
    EXPECT_EQ(paths, pathsOf(engine));
}

TEST_F(PlaylistFileTest, TheStopAttributeMarksWhenItIsANumberOtherThanZero)
{
    struct Case
    {
        const char* attributes; // after the name
        bool marked;
    };
    // A row is marked when its stop value reads as a number other than zero. "0", "" and "yes"
    // leave it unmarked, while " 2" with a leading space marks it. The attribute name is matched
    // in lower case only, and another attribute before it does not matter.
    const Case cases[] = {
        {"", false},
        {" stop=\"1\"", true},
        {" stop=\"0\"", false},
        {" stop=\"\"", false},
        {" stop=\"yes\"", false},
        {" stop=\" 2\"", true},
        {" STOP=\"1\"", false},
        {" title=\"x\" stop=\"1\"", true},
    };
    for (const auto& c : cases)
    {
        const auto file = writePlaylistText(juce::String("<playlist><file name=\"/music/a.wav\"") +
                                            c.attributes + "/></playlist>");
        std::vector<PlaylistFile::Item> items;
        // loadItems gives each path with its mark directly, without going through an engine.
        ASSERT_TRUE(PlaylistFile::loadItems(file, items)) << c.attributes;
        EXPECT_EQ(items, (std::vector<PlaylistFile::Item>{{"/music/a.wav", c.marked}})) << c.attributes;
    }
}

// M3U8 has no place for a mark: saving drops them without a word, loading gives none.
TEST_F(PlaylistFileTest, AnM3u8ListKeepsThePathsAndDropsTheMarks)
{
    addAll(engine, {"/music/a.wav", "/music/b.wav"});
    engine.getPlaylist().setStopMark(0, true);
    const auto file = folder.file("list.m3u8");
    // The list is saved under a .m3u8 name, and its text must hold no stop. Row 0's mark comes
    // back false on loading.
    ASSERT_TRUE(engine.getPlaylist().save(file));
    EXPECT_FALSE(file.loadFileAsString().contains("stop")) << file.loadFileAsString();

    ReelboxEngine other;
    ASSERT_TRUE(playlist_test::loadPlaylist(other, file));
    EXPECT_EQ(pathsOf(other), pathsOf(engine));
    EXPECT_EQ(marksOf(other), (std::vector<bool>{false, false}));
}
