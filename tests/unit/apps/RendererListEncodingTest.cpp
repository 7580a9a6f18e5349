// M3U and PLS lists as other players write them: with or without a byte order mark, in UTF-8 or
// Latin-1, with file:// URLs. Each entry must play the file it names, byte for byte the same render
// as a playlist that names the file directly.
#include "RendererProcess.h"
#include "support/AudioFixtures.h"
#include "support/FileFixtures.h"

#include <gtest/gtest.h>

#include <string>

// The reference is rendered from an XML playlist that names both files by full path. Each list
// case must then give the very same output bytes, so an entry that resolves to the wrong file, is
// dropped or changes order shows up as a byte difference.
TEST(RendererListEncoding, PlaysTheFileEveryEntryNamesWhateverItsEncoding)
{
    fixtures::TempFolder folder;
    // "Café", and a name with a blank that a URL spells as %20.
    const auto accented = folder.file(juce::String::fromUTF8("caf\xc3\xa9.wav"));
    const auto spaced = folder.file("two words.wav");
    ASSERT_TRUE(fixtures::writeAudioFile(accented, 44100.0, 1, 4410, fixtures::constant(0.25f)));
    ASSERT_TRUE(fixtures::writeAudioFile(spaced, 44100.0, 1, 4410, fixtures::constant(0.5f)));
    const auto dir = folder.folder.getFullPathName().toStdString();

    const auto output = folder.file("out.wav");
    const auto reference = folder.file("reference.wav");
    const auto xml = fixtures::writePlaylist(folder.file("show.xml"),
                                             {accented.getFullPathName(), spaced.getFullPathName()});
    ASSERT_EQ(runRenderer({xml.getFullPathName(), "-o", reference.getFullPathName()}).exitCode, 0);
    const auto referenceBytes = fixtures::bytesOf(reference);

    struct Case
    {
        const char* name;
        const char* fileName;
        std::string bytes;
    };
    // Between them the cases vary the byte order mark, the #EXTM3U header, the text encoding, the
    // hex case of percent escapes, an empty versus a localhost host, an upper-case scheme and a
    // blank left unescaped in a URL. The plain entries are bare names, so they are read relative
    // to the list, which sits in the tracks' own folder.
    const Case cases[] = {
        {"an m3u that starts with a byte order mark", "bom.m3u",
         "\xef\xbb\xbf"
         "caf\xc3\xa9.wav\ntwo words.wav\n"},
        {"a UTF-8 m3u8 with a byte order mark", "bom.m3u8",
         "\xef\xbb\xbf"
         "#EXTM3U\ncaf\xc3\xa9.wav\ntwo words.wav\n"},
        {"a pls in UTF-8", "utf8.pls", "[playlist]\nFile1=caf\xc3\xa9.wav\nFile2=two words.wav\n"},
        {"a pls in Latin-1", "latin1.pls", "[playlist]\nFile1=caf\xe9.wav\nFile2=two words.wav\n"},
        {"a pls in UTF-8 with a byte order mark", "bom.pls",
         "\xef\xbb\xbf[playlist]\nFile1=caf\xc3\xa9.wav\nFile2=two words.wav\n"},
        {"file URLs, percent-encoded", "urls.m3u8",
         "file://" + dir + "/caf%C3%A9.wav\nfile://localhost" + dir + "/two%20words.wav\n"},
        {"file URLs in a pls", "urls.pls",
         "[playlist]\nFile1=file://" + dir + "/caf%c3%a9.wav\nFile2=FILE://" + dir + "/two words.wav\n"},
    };
    for (const auto& c : cases)
    {
        const auto list = folder.file(c.fileName);
        ASSERT_TRUE(list.replaceWithData(c.bytes.data(), c.bytes.size())) << c.name;
        // Every case writes to the same output path and deletes it at the end of its pass, so a
        // run that writes nothing cannot pass by leaving the previous case's bytes to be compared.
        const auto run = runRenderer({list.getFullPathName(), "-o", output.getFullPathName()});
        EXPECT_EQ(run.exitCode, 0) << c.name << ": " << run.output;
        // "skipped:" is how the report marks an entry it did not play. Checking for it names the
        // failing case, not just a byte mismatch.
        EXPECT_FALSE(run.output.contains("skipped:")) << c.name << ": " << run.output;
        EXPECT_EQ(fixtures::bytesOf(output), referenceBytes) << c.name;
        output.deleteFile();
    }
}

// A file URL with a host other than localhost, and a URL of any other scheme, are reported with
// the exact text below and are not played. The bare "one.wav" after them still plays, which is why
// the run is expected to exit with 0.
TEST(RendererListEncoding, StillSkipsUrlsOfOtherHostsAndSchemes)
{
    fixtures::TempFolder folder;
    const auto track = folder.file("one.wav");
    ASSERT_TRUE(fixtures::writeAudioFile(track, 44100.0, 1, 4410, fixtures::constant(0.25f)));
    const juce::StringArray urls{"file://server/share/one.wav", "https://radio.example/live"};
    const auto list = folder.file("list.m3u");
    ASSERT_TRUE(list.replaceWithText(urls.joinIntoString("\n") + "\none.wav\n"));

    const auto run = runRenderer({list.getFullPathName(), "-o", folder.file("out.wav").getFullPathName()});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    for (const auto& url : urls)
        EXPECT_TRUE(run.output.contains("skipped: " + url + " (a URL, not a file)")) << run.output;
}
