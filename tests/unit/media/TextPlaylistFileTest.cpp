/*
 * Tests PlaylistFile on M3U, M3U8 and PLS lists. Loading is checked for encodings, relative paths
 * resolved against the list's folder, URLs reported as skipped, PLS entries taken by number, and
 * refusal of files that are no list. Saving writes M3U8, and a loaded M3U list becomes engine
 * entries. Every list is written as raw bytes so that encodings and line endings are exactly as
 * the case gives them.
 */
#include "media/TextPlaylistFile.h"
#include "media/PlaylistFile.h"
#include "support/AudioFixtures.h"
#include "support/FileFixtures.h"
#include "support/PlaylistTestSupport.h"

#include <gtest/gtest.h>

// M3U, M3U8 and PLS lists: read by LOAD and the renderer, M3U8 written by SAVE.
namespace
{
// EXPECT is used because gtest's ASSERT macros need a function that returns void.
juce::File writeBytes(const juce::File& file, const std::string& bytes)
{
    EXPECT_TRUE(file.replaceWithData(bytes.data(), bytes.size()));
    return file;
}
} // namespace

TEST(TextPlaylistFile, ReadsEachFormatWithItsEncodingRelativePathsAndSkippedUrls)
{
    fixtures::TempFolder temp;
    const auto dir = temp.folder.getFullPathName();
    struct Case
    {
        const char* name;
        const char* fileName;
        std::string bytes;
        juce::StringArray paths;
        juce::StringArray skipped;
    };
    // The same expected name serves whether a list stores the é as one Latin-1 byte or as two
    // UTF-8 bytes.
    const juce::String eAcuteLatin1Name = juce::String::fromUTF8("caf\xc3\xa9.wav");
    // Lines starting with # and blank lines are dropped, CRLF and surrounding spaces are trimmed,
    // and relative names, including ../, are resolved against the list's folder. A byte order mark
    // selects UTF-8; an M3U without one, or an M3U8 that is not valid UTF-8, is read as Latin-1.
    const Case cases[] = {
        {"m3u with comments, blank lines, CRLF and Latin-1",
         "list.m3u",
         "#EXTM3U\r\n#EXTINF:123,Artist - Title\r\n/abs/one.wav\r\n\r\n  sub/two.flac  \r\ncaf\xe9.wav\r\n",
         {"/abs/one.wav", dir + "/sub/two.flac", dir + "/" + eAcuteLatin1Name},
         {}},
        {"m3u8 is UTF-8, with or without a byte order mark",
         "list.m3u8",
         "\xef\xbb\xbf"
         "caf\xc3\xa9.wav\n# comment\n../up.aif\n",
         {dir + "/" + eAcuteLatin1Name, temp.folder.getParentDirectory().getFullPathName() + "/up.aif"},
         {}},
        {"an m3u8 that is not UTF-8 is read as Latin-1",
         "latin.m3u8",
         "caf\xe9.wav\n",
         {dir + "/" + eAcuteLatin1Name},
         {}},
        {"urls are skipped in order, file urls are paths",
         "list.m3u",
         "http://radio.example/stream\none.wav\nfile:///x/y%25.wav\nC:\\music\\z.wav\nfile://host/s.wav\n",
         {dir + "/one.wav", "/x/y%.wav", dir + "/C:\\music\\z.wav"},
         {"http://radio.example/stream", "file://host/s.wav"}},
        {"an m3u with a byte order mark is UTF-8",
         "bom.m3u",
         "\xef\xbb\xbf"
         "caf\xc3\xa9.wav\n",
         {dir + "/" + eAcuteLatin1Name},
         {}},
        {"a pls is UTF-8 when it can be, else Latin-1",
         "utf8.pls",
         "[playlist]\nFile1=caf\xc3\xa9.wav\n",
         {dir + "/" + eAcuteLatin1Name},
         {}},
        {"pls by number, other keys ignored",
         "list.pls",
         "[playlist]\nNumberOfEntries=3\nFile2=b.wav\nTitle2=B\nFile10=/abs/c.wav\nFile1=a.wav\n"
         "Length1=-1\nFile3=https://x.example/s.mp3\nfile4 = d.wav \nFileX=no.wav\nFile5=\nVersion=2\n",
         {dir + "/a.wav", dir + "/b.wav", dir + "/d.wav", "/abs/c.wav"},
         {"https://x.example/s.mp3"}},
        {"pls keys of another section are not entries",
         "list.pls",
         "[other]\nFile1=x.wav\n[PlayList]\nFile1=y.wav\n",
         {dir + "/y.wav"},
         {}},
    };

    for (const auto& c : cases)
    {
        const auto file = writeBytes(temp.file(c.fileName), c.bytes);
        juce::StringArray paths, skipped;
        ASSERT_TRUE(PlaylistFile::load(file, paths, &skipped)) << c.name;
        EXPECT_EQ(paths, c.paths) << c.name;
        // PLS entries are ordered by the number after File (1, 2, 4, 10), and key names ignore
        // case and spaces. A URL is skipped, while FileX, an empty value and other keys are
        // ignored. Only a section named playlist, in any case, is read.
        EXPECT_EQ(skipped, c.skipped) << c.name;
    }
}

TEST(TextPlaylistFile, RefusesWhatIsNoList)
{
    fixtures::TempFolder temp;
    juce::StringArray paths;
    // A PLS without a playlist section and a missing file are both refused, leaving paths empty.
    EXPECT_FALSE(PlaylistFile::load(writeBytes(temp.file("a.pls"), "File1=a.wav\n"), paths));
    EXPECT_FALSE(PlaylistFile::load(temp.file("missing.m3u"), paths));
    EXPECT_TRUE(paths.isEmpty());
    // Any text is an M3U list; one of comments alone has no entries.
    EXPECT_TRUE(PlaylistFile::load(writeBytes(temp.file("empty.m3u"), "#EXTM3U\n"), paths));
    EXPECT_TRUE(paths.isEmpty());
}

TEST(TextPlaylistFile, SavesM3u8ByNameAndReadsItBack)
{
    fixtures::TempFolder temp;
    const juce::StringArray paths{"/music/a.wav", juce::String::fromUTF8("/music/caf\xc3\xa9 b.flac")};
    const auto file = temp.file("show.m3u8");
    ASSERT_TRUE(PlaylistFile::save(file, paths));

    const auto bytes = fixtures::bytesOf(file);
    EXPECT_EQ(bytes.toString(), juce::String::fromUTF8("#EXTM3U\n/music/a.wav\n/music/caf\xc3\xa9 b.flac\n"));
    // The 41 bytes are 8 for the header, 13 for the first path line and 20 for the second, whose é
    // takes two bytes; there is no byte order mark.
    EXPECT_EQ(bytes.getSize(), (size_t)41);
    juce::StringArray read;
    ASSERT_TRUE(PlaylistFile::load(file, read));
    EXPECT_EQ(read, paths);
}

TEST(TextPlaylistFile, LoadAddsAnM3uListsTracksIncludingMissingOnes)
{
    fixtures::TempFolder temp;
    ASSERT_TRUE(fixtures::writeAudioFile(temp.file("one.wav"), 44100.0, 2, 441, fixtures::constant(0.1f)));
    const auto list = writeBytes(temp.file("list.m3u"), "#EXTM3U\none.wav\nnot-here.wav\n");
    ReelboxEngine engine;
    // The missing track is still added, after the readable one and in list order, as an entry that
    // is not readable.
    ASSERT_TRUE(playlist_test::loadPlaylist(engine, list));
    ASSERT_EQ(engine.getPlaylist().size(), 2);
    EXPECT_EQ(engine.getPlaylist().get(0)->getPath(), temp.file("one.wav").getFullPathName());
    EXPECT_TRUE(engine.getPlaylist().get(0)->isReadable());
    EXPECT_FALSE(engine.getPlaylist().get(1)->isReadable());
}
