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
        return folder.file(relativePath).getFullPathName();
    }

    static void addAll(ReelboxEngine& target, const juce::StringArray& paths)
    {
        for (const auto& path : paths)
            target.getPlaylist().addFile(juce::File(path));
    }

    static juce::StringArray pathsOf(const ReelboxEngine& source)
    {
        const auto& playlist = source.getPlaylist();
        juce::StringArray paths;
        for (int i = 0; i < playlist.size(); ++i)
            paths.add(playlist.get(i)->getPath());
        return paths;
    }

    juce::File writePlaylistText(const juce::String& text) const
    {
        const auto file = folder.file("list.xml");
        EXPECT_TRUE(file.replaceWithText(text));
        return file;
    }

    fixtures::TempFolder folder;
    ReelboxEngine engine;
};

TEST_F(PlaylistFileTest, SaveWritesOneFileElementPerEntryInPlaylistOrder)
{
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
    other.getPlaylist().select(0);
    ASSERT_TRUE(playlist_test::loadPlaylist(other, file));

    auto expected = saved;
    expected.insert(0, track("already.wav"));
    EXPECT_EQ(pathsOf(other), expected);
    EXPECT_EQ(other.getPlaylist().getCurrentIndex(), 0);

    // A second save over the first replaces it whole.
    engine.getPlaylist().clear();
    engine.getPlaylist().addFile(juce::File(track("only.wav")));
    ASSERT_TRUE(engine.getPlaylist().save(file));
    engine.getPlaylist().clear();
    ASSERT_TRUE(playlist_test::loadPlaylist(engine, file));
    EXPECT_EQ(pathsOf(engine), juce::StringArray(track("only.wav")));
}

TEST_F(PlaylistFileTest, LoadSkipsChildrenThatAreNotFileElementsWithAName)
{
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

        EXPECT_FALSE(playlist_test::loadPlaylist(engine, file)) << c.what;
        EXPECT_EQ(pathsOf(engine), juce::StringArray(track("kept.wav"))) << c.what;
    }
}

TEST_F(PlaylistFileTest, LoadReadsNoFileButThePlaylist)
{
    // A document type naming another file would otherwise let that file's text into the paths.
    ASSERT_TRUE(folder.file("other.dtd").replaceWithText("<!ENTITY other \"/x/from-other-file.wav\">"));
    const auto file = writePlaylistText("<!DOCTYPE playlist SYSTEM \"other.dtd\">"
                                        "<playlist><file name=\"&other;\"/></playlist>");

    playlist_test::loadPlaylist(engine, file);

    for (const auto& path : pathsOf(engine))
        EXPECT_FALSE(path.contains("from-other-file")) << path;
}

TEST_F(PlaylistFileTest, FailedSaveReportsFailureAndLeavesTheTargetAlone)
{
    engine.getPlaylist().addFile(juce::File(track("a.wav")));

    const auto notAFolder = folder.file("plain");
    ASSERT_TRUE(notAFolder.replaceWithText("plain"));
    EXPECT_FALSE(engine.getPlaylist().save(notAFolder.getChildFile("list.xml")));
    EXPECT_EQ(notAFolder.loadFileAsString(), "plain");

    const auto targetIsAFolder = folder.file("taken");
    ASSERT_TRUE(targetIsAFolder.getChildFile("inside.txt").create());
    EXPECT_FALSE(engine.getPlaylist().save(targetIsAFolder));
    EXPECT_TRUE(targetIsAFolder.getChildFile("inside.txt").existsAsFile());

    // No temporary file is left beside the targets.
    EXPECT_EQ(folder.folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 2);
}
} // namespace
