/*
 * Tests PlaylistEntry, which is built from the file information PlaylistEntry::readFileInfo
 * gathers and from a pointer to a SettingsStore. The fixture writes stereo 16-bit ramp files into
 * a temporary folder and tags some of them with fixtures::writeTags. The tests then check the
 * title and artist an entry reports, its length, sample rate and path. They also check how cue and
 * loop points are loaded from the store when the entry is built and written back when it is
 * destroyed. Unreadable files are covered too: such an entry ignores its stored points unless the
 * user sets one.
 */
#include "engine/PlaylistEntry.h"
#include "media/ReelboxFormats.h"
#include "media/SettingsStore.h"
#include "streaming/TrackStream.h"
#include "support/AudioFixtures.h"

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <gtest/gtest.h>

namespace
{
// Each test gets its own temporary folder, format manager and store. The constructor registers the
// formats before any entry is made, because readFileInfo reads files through that manager.
class PlaylistEntryTest : public ::testing::Test
{
protected:
    PlaylistEntryTest() { ReelboxFormats::registerAll(formats); }

    // With the defaults a file holds 4410 samples at 44100 Hz, which is 0.1 s. EXPECT_TRUE rather
    // than ASSERT lets the test go on and report the failing name.
    juce::File writeFile(const juce::String& name, double sampleRate = 44100.0, juce::int64 numSamples = 4410)
    {
        const auto file = temp.file(name);
        EXPECT_TRUE(fixtures::writeAudioFile(file, sampleRate, 2, numSamples, fixtures::ramp(), 16)) << name;
        return file;
    }

    // The entry keeps a pointer to the fixture's store, which it reads on construction and writes
    // into when destroyed, so the store must outlive every entry.
    std::unique_ptr<PlaylistEntry> entryFor(const juce::File& file)
    {
        return std::make_unique<PlaylistEntry>(PlaylistEntry::readFileInfo(file.getFullPathName(), formats),
                                               &store);
    }

    fixtures::TempFolder temp;
    juce::AudioFormatManager formats;
    SettingsStore store;
};

// The case tables hold UTF-8 byte strings, so they are decoded as UTF-8 here, both for writing the
// tags and for comparing against what the entry returns.
juce::String utf8(const char* text)
{
    return juce::String::fromUTF8(text);
}
} // namespace

TEST_F(PlaylistEntryTest, ReadsTitleAndArtistFromTheTag)
{
    struct Case
    {
        const char* fileName;
        const char* title; // UTF-8, as written by TagLib
        const char* artist;
        const char* expectedTitle;
        const char* expectedArtist;
    };
    // The table covers each extension's spelling, including upper case, and a title or artist left
    // empty while the other is set.
    const Case cases[] = {
        {"tagged.wav", "Song", "Singer", "Song", "Singer"},
        {"tagged.aiff", "Song", "Singer", "Song", "Singer"},
        {"tagged.aif", "Aif Song", "Aif Singer", "Aif Song", "Aif Singer"},
        {"upper.WAV", "Loud", "Band", "Loud", "Band"},
        {"artist-only.wav", "", "Singer", "", "Singer"},
        {"title-only.wav", "Song", "", "Song", ""},
        // Latin-1 passes unchanged.
        {"latin1.wav", "Caf\xc3\xa9", "Se\xc3\xb1or", "Caf\xc3\xa9", "Se\xc3\xb1or"},
        // Outside Latin-1 each character becomes the character of its low byte:
        // U+03A9 -> U+00A9, U+017B -> '{', U+0142 -> 'B'.
        {"wide.wav", "\xce\xa9mega", "\xc5\xbb\xc3\xb3\xc5\x82w", "\xc2\xa9mega",
         "{\xc3\xb3"
         "Bw"},
    };

    for (const auto& c : cases)
    {
        // Every case writes a fresh file under its own name, so no tag carries over from an
        // earlier case.
        const auto file = writeFile(c.fileName);
        ASSERT_TRUE(fixtures::writeTags(file, utf8(c.title), utf8(c.artist))) << c.fileName;

        const auto entry = entryFor(file);
        EXPECT_EQ(entry->getTitle(), utf8(c.expectedTitle)) << c.fileName;
        EXPECT_EQ(entry->getArtist(), utf8(c.expectedArtist)) << c.fileName;
    }
}

TEST_F(PlaylistEntryTest, UntaggedFileHasEmptyTitleAndArtist)
{
    const auto entry = entryFor(writeFile("plain.wav"));
    EXPECT_EQ(entry->getTitle(), "");
    EXPECT_EQ(entry->getArtist(), "");
    // Without a tag the audio is still read: the default 4410 samples at 44100 Hz give a positive
    // length.
    EXPECT_GT(entry->getLength(), 0.0f);
}

TEST_F(PlaylistEntryTest, BwfFileNeverShowsATag)
{
    const auto tagged = writeFile("broadcast.wav");
    ASSERT_TRUE(fixtures::writeTags(tagged, "Song", "Singer"));
    const auto bwf = temp.file("broadcast.bwf");
    // The content stays a tagged WAV file; only the name changes, so the .bwf extension alone
    // decides whether tags are skipped.
    ASSERT_TRUE(tagged.moveFileTo(bwf));

    // TagLib itself finds the tag by the file's content, so the entry must skip it on purpose.
    {
        TagLib::FileRef ref(bwf.getFullPathName().toRawUTF8());
        ASSERT_FALSE(ref.isNull());
        ASSERT_EQ(ref.tag()->title().to8Bit(true), "Song");
    }

    const auto entry = entryFor(bwf);
    EXPECT_EQ(entry->getTitle(), "");
    EXPECT_EQ(entry->getArtist(), "");
    // The audio itself is read as usual.
    EXPECT_FLOAT_EQ(entry->getSampleRate(), 44100.0f);
    // The default file's 4410 samples at 44100 Hz give 0.1 s.
    EXPECT_FLOAT_EQ(entry->getLength(), 0.1f);
}

TEST_F(PlaylistEntryTest, LengthAndRateComeFromTheFile)
{
    struct Case
    {
        const char* fileName;
        double sampleRate;
        juce::int64 numSamples;
        float length;
    };
    // Length is samples divided by rate: 72000 / 48000 = 1.5 s, 11025 / 22050 = 0.5 s, a single
    // sample at 96 kHz gives 1/96000 s, and an empty file gives 0.
    const Case cases[] = {
        {"long.wav", 48000.0, 72000, 1.5f},
        {"short.aiff", 22050.0, 11025, 0.5f},
        {"odd.aif", 96000.0, 1, 1.0f / 96000.0f},
        {"empty.wav", 44100.0, 0, 0.0f},
    };

    for (const auto& c : cases)
    {
        const auto entry = entryFor(writeFile(c.fileName, c.sampleRate, c.numSamples));
        EXPECT_FLOAT_EQ(entry->getSampleRate(), (float)c.sampleRate) << c.fileName;
        EXPECT_FLOAT_EQ(entry->getLength(), c.length) << c.fileName;
        EXPECT_EQ(entry->getPath(), temp.file(c.fileName).getFullPathName());
    }
}

TEST_F(PlaylistEntryTest, TakesItsPointsFromTheStoreAndStartsAtTheCue)
{
    const auto file = writeFile("stored.wav");
    const auto key = SettingsStore::keyForPath(file.getFullPathName());
    // The points are stored before the entry is built, in the order cue, loop start, loop end, as
    // the getters below read them back.
    store.store(key, file.getFullPathName(), {1.25f, 0.5f, 2.0f});

    const auto entry = entryFor(file);
    EXPECT_FLOAT_EQ(entry->getCue(), 1.25f);
    EXPECT_FLOAT_EQ(entry->getLoopStart(), 0.5f);
    EXPECT_FLOAT_EQ(entry->getLoopEnd(), 2.0f);
    // A new entry's position starts at its cue rather than at zero.
    EXPECT_FLOAT_EQ(entry->getPosition(), 1.25f);
}

TEST_F(PlaylistEntryTest, NewFileGetsAnElementAndStoresItsPointsWhenDeleted)
{
    const auto file = writeFile("fresh.wav");
    const auto key = SettingsStore::keyForPath(file.getFullPathName());

    auto entry = entryFor(file);
    EXPECT_FLOAT_EQ(entry->getCue(), 0.0f);
    // Building the entry alone adds an element under the path's key, even though nothing has been
    // set yet.
    ASSERT_EQ(store.getRoot().getNumChildElements(), 1);
    EXPECT_EQ(store.getRoot().getChildElement(0)->getTagName(), key);

    entry->setCue(0.75f);
    entry->setLoopStart(0.25f);
    entry->setLoopEnd(1.0f);
    // Destroying the entry writes its points into that element.
    entry.reset();

    const auto* element = store.getRoot().getChildElement(0);
    EXPECT_EQ(element->getStringAttribute("name"), file.getFullPathName());
    // Values are written in their shortest form: 0.75f as "0.75" and 1.0f as "1".
    EXPECT_EQ(element->getStringAttribute("cue"), "0.75");
    EXPECT_EQ(element->getStringAttribute("p1"), "0.25");
    EXPECT_EQ(element->getStringAttribute("p2"), "1");
}

TEST_F(PlaylistEntryTest, UnreadableFileIsAnEmptyEntryThatLeavesTheStoreAlone)
{
    const auto garbage = temp.file("garbage.wav");
    ASSERT_TRUE(garbage.replaceWithText("this is not a RIFF file"));
    const auto missing = temp.file("missing.wav");
    // One file exists but holds text, and the other is never written; both must give the same
    // empty entry.
    const juce::File files[] = {garbage, missing};

    for (const auto& file : files)
    {
        const auto key = SettingsStore::keyForPath(file.getFullPathName());
        store.store(key, file.getFullPathName(), {7.0f, 1.0f, 2.0f});

        {
            const auto entry = entryFor(file);
            EXPECT_EQ(entry->getTitle(), "") << file.getFileName();
            EXPECT_EQ(entry->getArtist(), "");
            EXPECT_FLOAT_EQ(entry->getLength(), 0.0f);
            EXPECT_FLOAT_EQ(entry->getSampleRate(), 0.0f);
            // The stored points are not loaded...
            EXPECT_FLOAT_EQ(entry->getCue(), 0.0f);
            EXPECT_FLOAT_EQ(entry->getLoopEnd(), 0.0f);
            EXPECT_FLOAT_EQ(entry->getPosition(), 0.0f);
            // Such an entry cannot be streamed either: opening a TrackStream for it returns null.
            EXPECT_EQ(TrackStream::open(formats, entry->getPath(), entry->getEntryId(), 44100.0f, 512),
                      nullptr);
        }

        // ... and, never set by the user, they do not replace the stored ones.
        SettingsStore::Points stored = store.lookup(key);
        EXPECT_FLOAT_EQ(stored.cue, 7.0f) << file.getFileName();
        EXPECT_FLOAT_EQ(stored.loopStart, 1.0f);
        EXPECT_FLOAT_EQ(stored.loopEnd, 2.0f);
    }
}

TEST_F(PlaylistEntryTest, PointsSetOnAnUnreadableFileAreStored)
{
    const auto missing = temp.file("missing.wav");
    const auto key = SettingsStore::keyForPath(missing.getFullPathName());
    store.store(key, missing.getFullPathName(), {7.0f, 1.0f, 2.0f});

    // The temporary entry is destroyed at the end of this statement, so its points are already
    // written when the store is looked up below.
    entryFor(missing)->setCue(3.0f);

    const auto stored = store.lookup(key);
    EXPECT_FLOAT_EQ(stored.cue, 3.0f);
    // Setting one point writes all three. The loop points the entry never loaded go in as zero,
    // replacing the stored 1 and 2.
    EXPECT_FLOAT_EQ(stored.loopStart, 0.0f);
    EXPECT_FLOAT_EQ(stored.loopEnd, 0.0f);
}
