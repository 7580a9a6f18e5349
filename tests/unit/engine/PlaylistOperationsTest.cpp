/*
 * Tests the playlist of a ReelboxEngine through its public operations, using shared sandbox
 * helpers. The helpers write audio files, render blocks and read or write the settings data file.
 * Entries are added by file name and then selected, removed or cleared. The tests check the
 * current index, the transport's stopped flag and its own index, and whether an entry's source is
 * open. The later tests cover persistence. Each entry's cue and loop points go into one XML
 * element keyed by SettingsStore::keyForPath, written when an entry is removed, the list is
 * cleared or the engine is destroyed. They are read back by later entries and engine instances,
 * including damaged, upper-case and shared stores.
 */
#include "support/PlaylistTestSupport.h"

using namespace playlist_test;

namespace
{
class PlaylistOperations : public SandboxTest
{
protected:
    // Adds entries named "a.wav", "b.wav", ... (one per letter of names).
    void addTracks(ReelboxEngine& engine, const juce::String& names)
    {
        // Each letter becomes its own file, so "abc" adds a.wav, b.wav and c.wav in that order.
        for (const auto letter : names)
            engine.getPlaylist().addFile(audioFile(juce::String::charToString(letter) + ".wav"));
    }

    // Makes index current and opens its source by playing one block.
    static void playTrack(ReelboxEngine& engine, int index)
    {
        engine.getPlaylist().select(index);
        // A block opens the current entry's source only while the transport is running, so the
        // stopped flag is cleared before rendering.
        engine.getTransport().stopped = false;
        renderBlocks(engine, 1, 64);
        ASSERT_EQ(engine.getPlaylist().getCurrentIndex(), index);
        ASSERT_NE(engine.getPlaylist().get(index)->getSource(), nullptr);
    }

    // Reports "none" when there is no current entry, so the removal table can express an emptied
    // list.
    static juce::String currentName(const ReelboxEngine& engine)
    {
        const auto* entry = currentEntry(engine);
        return entry != nullptr ? juce::File(entry->getPath()).getFileName() : juce::String("none");
    }
};
} // namespace

// Only the extension of the last path component is matched, case-insensitively. "flac" without a
// dot is rejected, and "folder.wav/notes.txt" is rejected because its name is notes.txt. The
// accepted paths must come back in the order they were added.
TEST_F(PlaylistOperations, AddFileTestsOnlyTheNameIgnoringCase)
{
    struct Case
    {
        const char* relativePath;
        bool accepted;
    };
    const Case cases[] = {
        {"plain.wav", true},
        {"LOUD.WAV", true},
        {"broadcast.bwf", true},
        {"apple.aiff", true},
        {"apple-short.AIF", true},
        {"song.mp3", true},
        {"SONG.FLAC", true},
        {"vorbis.ogg", true},
        {"vorbis.Oga", true},
        {"voice.opus", true},
        {"song.wav.bak", false},
        {"song.mp3.part", false},
        {"song.m4a", false},
        {"song.wma", false},
        {"flac", false},
        {"wav", false},
        {"folder.wav/notes.txt", false},
        // Neither existence nor readability is tested.
        {"missing/never-written.wav", true},
    };

    ReelboxEngine engine;
    juce::StringArray expected;
    for (const auto& c : cases)
    {
        engine.getPlaylist().addFile(temp.file(c.relativePath));
        if (c.accepted)
            expected.add(temp.file(c.relativePath).getFullPathName());
    }

    juce::StringArray paths;
    for (int i = 0; i < engine.getPlaylist().size(); ++i)
        paths.add(engine.getPlaylist().get(i)->getPath());
    EXPECT_EQ(paths, expected);
    // The wildcard lists every registered extension in registration order, and m4a and wma are
    // absent, matching the rejected cases above.
    EXPECT_EQ(engine.getFormatManager().getWildcardForAllFormats(),
              "*.wav;*.bwf;*.aiff;*.aif;*.flac;*.ogg;*.oga;*.opus;*.mp3");
}

TEST_F(PlaylistOperations, UnreadableWavIsListedWithEmptyTags)
{
    const auto garbage = temp.file("garbage.wav");
    ASSERT_TRUE(garbage.replaceWithText("RIFF but not really"));

    ReelboxEngine engine;
    engine.getPlaylist().addFile(garbage);
    ASSERT_EQ(engine.getPlaylist().size(), 1);
    EXPECT_EQ(engine.getPlaylist().get(0)->getTitle(), "");
    EXPECT_EQ(engine.getPlaylist().get(0)->getArtist(), "");
    EXPECT_FLOAT_EQ(engine.getPlaylist().get(0)->getLength(), 0.0f);

    // It never plays, and trying to does no harm.
    engine.getTransport().stopped = false;
    // With the transport running, three blocks make the only entry current but never open a source
    // for it, and the index stays on 0.
    renderBlocks(engine, 3, 64);
    EXPECT_EQ(engine.getPlaylist().get(0)->getSource(), nullptr);
    EXPECT_EQ(engine.getPlaylist().getCurrentIndex(), 0);
}

// Both rows share one key. Each removal writes its row's points, so the row removed last, with cue
// 2, leaves the only element.
TEST_F(PlaylistOperations, SameFileTwiceGivesTwoRowsAndTheLastDeletedWins)
{
    const auto file = audioFile("twice.wav");
    {
        ReelboxEngine engine;
        engine.getPlaylist().addFile(file);
        engine.getPlaylist().addFile(file);
        ASSERT_EQ(engine.getPlaylist().size(), 2);
        engine.getPlaylist().get(0)->setCue(1.0f);
        engine.getPlaylist().get(1)->setCue(2.0f);
        engine.getPlaylist().remove(0);
        engine.getPlaylist().remove(0);
    }
    const auto root = readDataXml();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getNumChildElements(), 1);
    EXPECT_EQ(root->getChildElement(0)->getStringAttribute("cue"), "2");
}

// Before each case, entry 1 of three is playing with an open source. For an index of 3 in a list
// of three, the index clamps to the last entry, 2, and entry 1's source closes. For 4, -1 and -5
// the transport stops, but the index and source stay.
TEST_F(PlaylistOperations, SelectTrackFollowsItsRules)
{
    struct Case
    {
        int index;
        int expectedIndex;
        bool expectedStopped;
        bool entryOneKeepsItsSource;
    };
    const Case cases[] = {
        {1, 1, false, true},                        // already current: nothing at all
        {0, 0, false, false},                       // another entry: the old one's source closes
        {2, 2, false, false}, {3, 2, false, false}, // one past the end: the last entry
        {4, 1, true, true},                         // beyond: stop, keep index and source
        {-1, 1, true, true},                        // negative: likewise
        {-5, 1, true, true},
    };

    for (const auto& c : cases)
    {
        ReelboxEngine engine;
        addTracks(engine, "abc");
        playTrack(engine, 1);

        engine.getPlaylist().select(c.index);
        EXPECT_EQ(engine.getPlaylist().getCurrentIndex(), c.expectedIndex)
            << "selectTrack(" << c.index << ")";
        EXPECT_EQ(engine.getTransport().stopped.load(), c.expectedStopped)
            << "selectTrack(" << c.index << ")";
        EXPECT_EQ(engine.getPlaylist().get(1)->getSource() != nullptr, c.entryOneKeepsItsSource)
            << "selectTrack(" << c.index << ")";
        // Clearing stores the points before the next case builds a new engine.
        engine.getPlaylist().clear();
    }
}

TEST_F(PlaylistOperations, SelectingTheLastEntryThroughOnePastTheEndRestartsIt)
{
    ReelboxEngine engine;
    addTracks(engine, "abc");
    playTrack(engine, 2);

    engine.getPlaylist().select(3);
    EXPECT_EQ(engine.getPlaylist().getCurrentIndex(), 2);
    // Unlike selecting the current entry directly (case 1 above), reaching it through one past the
    // end drops its source, so the next block reopens it, and the transport keeps running.
    EXPECT_EQ(engine.getPlaylist().get(2)->getSource(), nullptr);
    EXPECT_FALSE(engine.getTransport().stopped.load());
}

TEST_F(PlaylistOperations, EmptyPlaylistIgnoresEverySelection)
{
    ReelboxEngine engine;
    for (const int index : {-1, 0, 1, 5})
    {
        engine.getPlaylist().select(index);
        EXPECT_EQ(engine.getPlaylist().getCurrentIndex(), -1);
        // The transport's own index stays -1 as well, and every selection leaves it stopped.
        EXPECT_EQ(engine.getTransport().currentIndex.load(), -1);
        EXPECT_TRUE(engine.getTransport().stopped.load());
    }
}

TEST_F(PlaylistOperations, RemovalKeepsTheIndexOnItsEntry)
{
    struct Case
    {
        const char* tracks;
        int current;
        int remove;
        const char* expectedNames; // remaining entries, by letter
        const char* expectedCurrent;
    };
    // Traces: with "abcd", current 1 and remove 1, the list becomes a, c, d and c, which followed
    // b, becomes current. With current 3 and remove 3, the new last entry, c, takes over. Removing
    // the only entry leaves no current entry.
    const Case cases[] = {
        {"abcd", 2, 0, "bcd", "c.wav"},  // before the current: the playing track stays current
        {"abcd", 2, 3, "abc", "c.wav"},  // after it: likewise
        {"abcd", 1, 1, "acd", "c.wav"},  // the current: the one that followed
        {"abcd", 3, 3, "abc", "c.wav"},  // the current and last: the new last one
        {"abcd", 2, 9, "abcd", "c.wav"}, // out of range: nothing
        {"abcd", 2, -1, "abcd", "c.wav"}, {"a", 0, 0, "", "none"},
    };

    for (const auto& c : cases)
    {
        ReelboxEngine engine;
        addTracks(engine, c.tracks);
        playTrack(engine, c.current);

        engine.getPlaylist().remove(c.remove);
        juce::String names;
        // The first letter of each remaining file name rebuilds a string like "bcd" to compare
        // with the table.
        for (const auto& name : fileNames(engine))
            names << name.substring(0, 1);
        EXPECT_EQ(names, c.expectedNames) << c.tracks << " current " << c.current << " remove " << c.remove;
        EXPECT_EQ(currentName(engine), c.expectedCurrent)
            << c.tracks << " current " << c.current << " remove " << c.remove;
    }
}

TEST_F(PlaylistOperations, RemovingThePlayingEntryStartsTheNextAtItsCue)
{
    ReelboxEngine engine;
    engine.getPlaylist().addFile(audioFile("a.wav", 44100.0, 1.0));
    engine.getPlaylist().addFile(audioFile("b.wav", 44100.0, 1.0));
    // The cue is set before b plays, so it is the cue the next block must start from.
    engine.getPlaylist().get(1)->setCue(0.5f);
    playTrack(engine, 0);

    engine.getPlaylist().remove(0);
    ASSERT_EQ(engine.getPlaylist().getCurrentIndex(), 0);
    // Removal makes b current at index 0 but does not open it; the following block does.
    EXPECT_EQ(engine.getPlaylist().get(0)->getSource(), nullptr);
    renderBlocks(engine, 1, 64);
    ASSERT_NE(engine.getPlaylist().get(0)->getSource(), nullptr);
    // One 64-sample block at 44100 Hz advances about 0.0015 s past the cue, well inside the 0.01 s
    // tolerance.
    EXPECT_NEAR(engine.getPlaylist().get(0)->getPosition(), 0.5f, 0.01f);
}

TEST_F(PlaylistOperations, RemoveWithoutACurrentEntryMakesTheFirstCurrent)
{
    ReelboxEngine engine;
    addTracks(engine, "ab");
    ASSERT_EQ(engine.getTransport().currentIndex.load(), -1);

    // With no current entry, even an out-of-range removal deletes nothing but makes the first
    // entry current.
    engine.getPlaylist().remove(-1);
    EXPECT_EQ(fileNames(engine), juce::StringArray({"a.wav", "b.wav"}));
    EXPECT_EQ(engine.getPlaylist().getCurrentIndex(), 0);
}

TEST_F(PlaylistOperations, ClearKeepsTheIndexForTheNextPlaylist)
{
    ReelboxEngine engine;
    addTracks(engine, "abc");
    playTrack(engine, 2);

    engine.getPlaylist().clear();
    EXPECT_EQ(engine.getPlaylist().size(), 0);
    EXPECT_EQ(engine.getPlaylist().getCurrentIndex(), -1);
    // The playlist reports no current entry, yet the transport keeps index 2.
    EXPECT_EQ(engine.getTransport().currentIndex.load(), 2);

    addTracks(engine, "vwxyz");
    EXPECT_EQ(engine.getPlaylist().getCurrentIndex(), 2);
    // Once five tracks are added, index 2 is valid again, so the third, x.wav, becomes current
    // without a selection.
    EXPECT_EQ(currentName(engine), "x.wav");
}

TEST_F(PlaylistOperations, ClearStoresEveryEntrysPoints)
{
    ReelboxEngine engine;
    addTracks(engine, "ab");
    engine.getPlaylist().get(0)->setCue(1.5f);
    engine.getPlaylist().get(1)->setLoopEnd(0.2f);
    // Clearing writes each entry's points, so re-adding the same files below loads them back.
    engine.getPlaylist().clear();

    addTracks(engine, "ab");
    EXPECT_FLOAT_EQ(engine.getPlaylist().get(0)->getCue(), 1.5f);
    EXPECT_FLOAT_EQ(engine.getPlaylist().get(1)->getLoopEnd(), 0.2f);
}

//==================================================================================================
TEST_F(PlaylistOperations, FirstRunCreatesTheStoreAndUnloadingFillsIt)
{
    ASSERT_FALSE(dataFile().getParentDirectory().exists());
    const auto a = audioFile("a.wav");
    const auto b = audioFile("b.aiff");
    {
        ReelboxEngine engine;
        // Constructing the engine creates the data file and its missing folder, empty until
        // entries are written.
        EXPECT_TRUE(dataFile().existsAsFile());
        EXPECT_EQ(dataFile().getSize(), 0);
        engine.getPlaylist().addFile(a);
        engine.getPlaylist().addFile(b);
        engine.getPlaylist().get(1)->setCue(0.125f);
    }

    const auto root = readDataXml();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getTagName(), "data");
    // One element per file under a root named "data". The a.wav element is written with cue "0"
    // even though its cue was never set.
    ASSERT_EQ(root->getNumChildElements(), 2);
    const auto* first = childNamed(*root, SettingsStore::keyForPath(a.getFullPathName()));
    const auto* second = childNamed(*root, SettingsStore::keyForPath(b.getFullPathName()));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->getStringAttribute("name"), a.getFullPathName());
    EXPECT_EQ(first->getStringAttribute("cue"), "0");
    EXPECT_EQ(second->getStringAttribute("cue"), "0.125");
}

TEST_F(PlaylistOperations, CueComesBackAfterRemoveAndAddAndInTheNextInstance)
{
    const auto file = audioFile("cue.wav");
    {
        ReelboxEngine engine;
        engine.getPlaylist().addFile(file);
        engine.getPlaylist().get(0)->setCue(12.5f);
        engine.getPlaylist().get(0)->setLoopStart(0.1f);
        // Removal writes the points, and the entry added next under the same path reads them back,
        // with its position starting at the cue.
        engine.getPlaylist().remove(0);

        engine.getPlaylist().addFile(file);
        EXPECT_FLOAT_EQ(engine.getPlaylist().get(0)->getCue(), 12.5f);
        EXPECT_FLOAT_EQ(engine.getPlaylist().get(0)->getLoopStart(), 0.1f);
        EXPECT_FLOAT_EQ(engine.getPlaylist().get(0)->getPosition(), 12.5f);
    }
    {
        // A second engine reads the file the first one wrote on destruction.
        ReelboxEngine engine;
        engine.getPlaylist().addFile(file);
        EXPECT_FLOAT_EQ(engine.getPlaylist().get(0)->getCue(), 12.5f);
        EXPECT_FLOAT_EQ(engine.getPlaylist().get(0)->getLoopStart(), 0.1f);
    }
    const auto root = readDataXml();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getNumChildElements(), 1);
    // The expected text is 0.1f widened to double and written in full, not the decimal 0.1.
    EXPECT_EQ(root->getChildElement(0)->getStringAttribute("p1"), "0.10000000149011611938");
}

TEST_F(PlaylistOperations, UpperCaseElementFromAnEarlierRunIsFound)
{
    const auto file = audioFile("upper.wav");
    const auto key = SettingsStore::keyForPath(file.getFullPathName()).toUpperCase();
    // The element's name is the key in upper case. Its p1 has no leading number and its p2 has a
    // number followed by junk.
    writeDataXml("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<data><" + key +
                 " cue=\"0.2\" p1=\"abc\" p2=\"3.5abc\"/></data>");
    {
        ReelboxEngine engine;
        engine.getPlaylist().addFile(file);
        EXPECT_FLOAT_EQ(engine.getPlaylist().get(0)->getCue(), 0.2f);
        // "abc" reads as 0 and "3.5abc" as its leading 3.5.
        EXPECT_FLOAT_EQ(engine.getPlaylist().get(0)->getLoopStart(), 0.0f);
        EXPECT_FLOAT_EQ(engine.getPlaylist().get(0)->getLoopEnd(), 3.5f);
    }
    const auto root = readDataXml();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getNumChildElements(), 1);
    // The element keeps its upper-case name and no second element is added for the lower-case key.
    EXPECT_EQ(root->getChildElement(0)->getTagName(), key);
}

TEST_F(PlaylistOperations, UnreadableFileKeepsStoredPointsUnlessTheUserSetsThem)
{
    struct Case
    {
        bool userSetsCue;
        const char* expectedCue;
        const char* expectedLoopEnd;
    };
    // Without a user change the stored 7 and 9 survive. Setting the cue to 3 writes all three
    // points, so loop end becomes the entry's unloaded 0.
    const Case cases[] = {{false, "7", "9"}, {true, "3", "0"}};

    for (const auto& c : cases)
    {
        const auto missing = temp.file("gone.wav");
        const auto key = SettingsStore::keyForPath(missing.getFullPathName());
        writeDataXml("<data><" + key + " name=\"" + missing.getFullPathName() +
                     "\" cue=\"7\" p1=\"1\" p2=\"9\"/></data>");
        {
            ReelboxEngine engine;
            engine.getPlaylist().addFile(missing);
            ASSERT_EQ(engine.getPlaylist().size(), 1);
            // The file is missing, so the stored cue of 7 is not loaded.
            EXPECT_FLOAT_EQ(engine.getPlaylist().get(0)->getCue(), 0.0f);
            if (c.userSetsCue)
                engine.getPlaylist().get(0)->setCue(3.0f);
        }
        const auto root = readDataXml();
        ASSERT_NE(root, nullptr);
        ASSERT_EQ(root->getNumChildElements(), 1);
        EXPECT_EQ(root->getChildElement(0)->getStringAttribute("cue"), c.expectedCue) << c.userSetsCue;
        EXPECT_EQ(root->getChildElement(0)->getStringAttribute("p2"), c.expectedLoopEnd) << c.userSetsCue;
    }
}

TEST_F(PlaylistOperations, DamagedStoreIsKeptAsBad)
{
    const juce::String damaged = "<data><abc cue=\"1\" p1=";
    writeDataXml(damaged);
    const auto file = audioFile("a.wav");
    juce::File movedTo;
    {
        ReelboxEngine engine;
        // The path of the moved-aside copy is read while the engine is alive; the checks below
        // show it keeps the damaged text unchanged.
        movedTo = engine.getSettingsStore().getMovedAsideFile();
        engine.getPlaylist().addFile(file);
        engine.getPlaylist().get(0)->setCue(0.5f);
    }
    // The copy sits next to the data file, and the data file is rewritten from scratch with only
    // the new entry.
    EXPECT_TRUE(movedTo.getFileName().startsWith("data.xml.bad-")) << movedTo.getFullPathName();
    EXPECT_EQ(movedTo.getParentDirectory(), dataFile().getParentDirectory());
    EXPECT_EQ(movedTo.loadFileAsString(), damaged);
    const auto root = readDataXml();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getNumChildElements(), 1);
    EXPECT_EQ(root->getChildElement(0)->getStringAttribute("cue"), "0.5");
}

TEST_F(PlaylistOperations, InstancesSharingTheStoreKeepEachOthersSettings)
{
    const auto shared = audioFile("shared.wav");
    const auto mine = audioFile("mine.wav");
    const auto theirs = audioFile("theirs.wav");
    const auto old = audioFile("old.wav");
    const auto sharedKey = SettingsStore::keyForPath(shared.getFullPathName());
    const auto oldKey = SettingsStore::keyForPath(old.getFullPathName());
    // The old element's name attribute does not match its path, and it belongs to no playlist; it
    // must still survive both saves.
    writeDataXml("<data><" + oldKey + " name=\"old\" cue=\"1\" p1=\"0\" p2=\"0\"/><" + sharedKey +
                 " name=\"" + shared.getFullPathName() + "\" cue=\"2\" p1=\"0\" p2=\"0\"/></data>");

    auto first = std::make_unique<ReelboxEngine>();
    auto second = std::make_unique<ReelboxEngine>();

    // The first instance edits "mine" and plays "shared" and "theirs" without touching them.
    first->getPlaylist().addFile(mine);
    first->getPlaylist().addFile(shared);
    first->getPlaylist().addFile(theirs);
    first->getPlaylist().get(0)->setCue(4.0f);

    // The second one edits "shared" and "theirs", and is unloaded first.
    second->getPlaylist().addFile(shared);
    second->getPlaylist().addFile(theirs);
    second->getPlaylist().get(0)->setCue(5.0f);
    second->getPlaylist().get(1)->setCue(6.0f);
    // The second engine is destroyed first, writing 5 for shared and 6 for theirs.
    second.reset();

    // The first engine never set points on shared or theirs, so its later save keeps the second
    // engine's values and adds only mine's cue of 4.
    first.reset();

    const auto root = readDataXml();
    ASSERT_NE(root, nullptr);
    auto cueOf = [&root](const juce::File& file)
    {
        const auto* element = childNamed(*root, SettingsStore::keyForPath(file.getFullPathName()));
        return element != nullptr ? element->getStringAttribute("cue") : juce::String("missing");
    };
    EXPECT_EQ(cueOf(old), "1");
    EXPECT_EQ(cueOf(shared), "5");
    EXPECT_EQ(cueOf(theirs), "6");
    EXPECT_EQ(cueOf(mine), "4");
    // Four elements: old, shared, theirs and mine, with none duplicated.
    EXPECT_EQ(root->getNumChildElements(), 4);
}
