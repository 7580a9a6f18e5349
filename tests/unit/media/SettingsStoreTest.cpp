/*
 * Tests SettingsStore's file handling: keys from keyForPath, attribute order and number text,
 * digit-led, upper-case and duplicate element names, lenient number reading, keeping a loaded
 * root's name, creating a missing file, moving damaged files aside under timestamped names,
 * loading a file beyond SafeXmlParser's cap, and writing fades. Most tests save through one store
 * and read the result back with juce::XmlDocument or a fresh LoadedStore.
 */
#include "media/SettingsStore.h"
#include "common/SafeXmlParser.h"
#include "engine/PlaylistEntry.h"
#include "media/ReelboxFormats.h"
#include "support/AudioFixtures.h"
#include "support/FileFixtures.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Settings keys of this shape start with a digit, which strict XML forbids as a name's first letter.
const char* const digitKey = "0123456789abcdef0123456789abcdef";
// Also starts with a digit, and its letters are lower case, so the upper-case test can change its
// spelling.
const char* const otherKey = "9f86d081884c7d659a2feaa0c55ad015";

juce::File storeFile(const fixtures::TempFolder& temp)
{
    return temp.file("data.xml");
}

// Building a LoadedStore reads the file at once, which is when, as the tests below show, a missing
// file is created or a damaged one moved aside.
struct LoadedStore : SettingsStore
{
    explicit LoadedStore(const juce::File& file) { load(file); }
};
} // namespace

TEST(SettingsKey, DigestCoversAsManyBytesAsThePathHasCharacters)
{
    struct Case
    {
        const char* utf8Path;
        const char* key; // digests computed outside this program
    };
    const Case cases[] = {
        // Plain ASCII: the digest of the whole path.
        {"/music/a.wav", "df3a6141109e907bc260fffef131453c"},
        // One two-byte character: 12 characters, 13 bytes; the digest of "/music/\xc3\xa9.wa".
        {"/music/\xc3\xa9.wav", "91054cc654b3b7321f932c1a2a44d553"},
    };

    juce::AudioFormatManager formats;
    ReelboxFormats::registerAll(formats);
    for (const auto& c : cases)
    {
        const auto path = juce::String::fromUTF8(c.utf8Path);
        // keyForPath must give exactly these digests, including the one over a byte prefix that
        // stops short of the last character, or elements already on disk would no longer be found.
        EXPECT_EQ(SettingsStore::keyForPath(path), c.key) << c.utf8Path;
        // The entry names its element the same way, whatever the file holds.
        PlaylistEntry entry(PlaylistEntry::readFileInfo(path, formats), nullptr);
        EXPECT_EQ(entry.getSettingsKey(), c.key) << c.utf8Path;
    }
}

TEST(SettingsStoreFile, WritesAttributesInOrderWithTwentyDigitNumbers)
{
    struct Case
    {
        float value;
        const char* text;
    };
    // Values are written with up to twenty significant digits and no trailing zeros. 12.5 and
    // -3.25 stay short, while 0.1f shows the full value the float holds. Very small and very large
    // values take exponent form.
    const Case cases[] = {
        {0.0f, "0"},
        {12.5f, "12.5"},
        {0.1f, "0.10000000149011611938"},
        {-3.25f, "-3.25"},
        {1.0e-7f, "1.0000000116860974231e-07"},
        {1.0e21f, "1.0000000200408773427e+21"},
    };

    fixtures::TempFolder temp;
    SettingsStore store;
    for (const auto& c : cases)
        store.store(SettingsStore::keyForPath(c.text), "/music/file.wav", {c.value, c.value, c.value});
    ASSERT_TRUE(store.save(storeFile(temp)));

    EXPECT_TRUE(storeFile(temp).loadFileAsString().startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    const auto root = juce::XmlDocument(storeFile(temp)).getDocumentElement();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getTagName(), "data");
    // One element per stored key, in the order they were stored.
    ASSERT_EQ(root->getNumChildElements(), (int)std::size(cases));

    for (int i = 0; i < (int)std::size(cases); ++i)
    {
        const auto* element = root->getChildElement(i);
        EXPECT_EQ(element->getTagName(), SettingsStore::keyForPath(cases[i].text));
        // Exactly four attributes in a fixed order; three-value points add no fade or edit
        // attribute.
        ASSERT_EQ(element->getNumAttributes(), 4);
        EXPECT_EQ(element->getAttributeName(0), "name");
        EXPECT_EQ(element->getAttributeName(1), "cue");
        EXPECT_EQ(element->getAttributeName(2), "p1");
        EXPECT_EQ(element->getAttributeName(3), "p2");
        EXPECT_EQ(element->getAttributeValue(0), "/music/file.wav");
        for (int attribute = 1; attribute < 4; ++attribute)
            EXPECT_EQ(element->getAttributeValue(attribute), cases[i].text);
    }
}

TEST(SettingsStoreFile, ElementNamesStartingWithADigitSurviveWritingAndReading)
{
    fixtures::TempFolder temp;
    {
        SettingsStore store;
        store.load(storeFile(temp));
        store.store(digitKey, "/a.wav", {1.5f, 2.0f, 3.0f});
        store.store(otherKey, "/b.wav", {4.0f, 0.0f, 0.0f});
        ASSERT_TRUE(store.save(storeFile(temp)));
    }
    // The raw text shows the digit-led key written as the tag name unchanged.
    EXPECT_TRUE(storeFile(temp).loadFileAsString().contains(juce::String("<") + digitKey + " "));

    LoadedStore store(storeFile(temp));
    const auto points = store.lookup(digitKey);
    EXPECT_FLOAT_EQ(points.cue, 1.5f);
    EXPECT_FLOAT_EQ(points.loopStart, 2.0f);
    EXPECT_FLOAT_EQ(points.loopEnd, 3.0f);
    EXPECT_FLOAT_EQ(store.lookup(otherKey).cue, 4.0f);
    // Reading kept both elements, including the one whose name starts with a digit.
    EXPECT_EQ(store.getRoot().getNumChildElements(), 2);
}

TEST(SettingsStoreFile, FindsUpperCaseNamesAndUpdatesThemInPlace)
{
    fixtures::TempFolder temp;
    const juce::String upper = juce::String(otherKey).toUpperCase();
    storeFile(temp).replaceWithText("<data><" + upper +
                                    " name=\"/b.wav\" cue=\"2.5\" p1=\"1\" p2=\"9\"/></data>");

    LoadedStore store(storeFile(temp));
    // The file spells the key in upper case, yet a lookup with the lower-case key finds it.
    EXPECT_FLOAT_EQ(store.lookup(otherKey).cue, 2.5f);
    store.store(otherKey, "/b.wav", {6.0f, 1.0f, 9.0f});
    ASSERT_TRUE(store.save(storeFile(temp)));

    const auto root = juce::XmlDocument(storeFile(temp)).getDocumentElement();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getNumChildElements(), 1);
    // Storing updated the existing element instead of adding one, and its tag keeps the upper-case
    // spelling.
    EXPECT_EQ(root->getChildElement(0)->getTagName(), upper);
    EXPECT_EQ(root->getChildElement(0)->getStringAttribute("cue"), "6");
}

TEST(SettingsStoreFile, FirstOfDuplicateKeysIsUsedAndUpdatedTheSecondStaysUnchanged)
{
    fixtures::TempFolder temp;
    const juce::String key(otherKey);
    // The key appears twice, in two spellings, with an unrelated element between.
    storeFile(temp).replaceWithText("<data><" + key + " cue=\"1\"/><other cue=\"5\"/><" + key.toUpperCase() +
                                    " cue=\"2\" p1=\"3\"/></data>");

    LoadedStore store(storeFile(temp));
    // Only the first match is read, so loopStart is 0 from its missing p1 and not the second
    // element's 3.
    EXPECT_FLOAT_EQ(store.lookup(key).cue, 1.0f);
    EXPECT_FLOAT_EQ(store.lookup(key).loopStart, 0.0f);
    store.store(key, "/b.wav", {7.0f, 0.0f, 0.0f});
    ASSERT_TRUE(store.save(storeFile(temp)));

    const auto root = juce::XmlDocument(storeFile(temp)).getDocumentElement();
    ASSERT_NE(root, nullptr);
    // Storing changes only the first match, giving it cue 7 and a name. The other element and the
    // duplicate keep their place and attributes.
    ASSERT_EQ(root->getNumChildElements(), 3);
    EXPECT_EQ(root->getChildElement(0)->getStringAttribute("cue"), "7");
    EXPECT_EQ(root->getChildElement(0)->getStringAttribute("name"), "/b.wav");
    EXPECT_EQ(root->getChildElement(1)->getTagName(), "other");
    EXPECT_EQ(root->getChildElement(2)->getStringAttribute("cue"), "2");
    EXPECT_EQ(root->getChildElement(2)->getStringAttribute("p1"), "3");
    EXPECT_FALSE(root->getChildElement(2)->hasAttribute("name"));
}

TEST(SettingsStoreFile, ReadsValuesWithJuceNumberRulesAndNotFiniteAsZero)
{
    struct Case
    {
        const char* attribute;
        const char* text;
        float expected;
    };
    // A leading number is read and the rest ignored ("3.5abc" gives 3.5, "1e-3x" gives 0.001,
    // leading spaces allowed). Text with no number, nan, infinities and the overflowing 1e400 all
    // read as 0.
    const Case cases[] = {
        {"cue", "abc", 0.0f}, {"p2", "3.5abc", 3.5f},  {"cue", "nan", 0.0f},     {"p1", "inf", 0.0f},
        {"p2", "-inf", 0.0f}, {"cue", "1e400", 0.0f},  {"cue", "  7.25", 7.25f}, {"p1", "-0.5", -0.5f},
        {"cue", "", 0.0f},    {"p1", "1e-3x", 0.001f},
    };

    fixtures::TempFolder temp;
    for (const auto& c : cases)
    {
        storeFile(temp).replaceWithText(juce::String("<data><") + otherKey + " " + c.attribute + "=\"" +
                                        c.text + "\"/></data>");
        LoadedStore store(storeFile(temp));
        const auto points = store.lookup(otherKey);
        const auto name = juce::String(c.attribute);
        const auto read = name == "cue" ? points.cue : name == "p1" ? points.loopStart : points.loopEnd;
        EXPECT_FLOAT_EQ(read, c.expected) << c.attribute << "=\"" << c.text << "\"";
        // The attributes that are absent read as 0.
        EXPECT_FLOAT_EQ(points.cue + points.loopStart + points.loopEnd, c.expected) << c.text;
    }
}

TEST(SettingsStoreFile, KeepsTheRootNameOfALoadedFile)
{
    fixtures::TempFolder temp;
    // A root named "settings" instead of "data", holding an element the store never wrote.
    storeFile(temp).replaceWithText("<settings><keep cue=\"1\"/></settings>");

    LoadedStore store(storeFile(temp));
    store.store(digitKey, "/a.wav", {2.0f, 0.0f, 0.0f});
    ASSERT_TRUE(store.save(storeFile(temp)));

    const auto root = juce::XmlDocument(storeFile(temp)).getDocumentElement();
    ASSERT_NE(root, nullptr);
    // The save keeps the loaded root's name and its element, and appends the new key after it.
    EXPECT_EQ(root->getTagName(), "settings");
    ASSERT_EQ(root->getNumChildElements(), 2);
    EXPECT_EQ(root->getChildElement(0)->getTagName(), "keep");
    EXPECT_EQ(root->getChildElement(1)->getTagName(), digitKey);
}

TEST(SettingsStoreFile, MissingFileAndFoldersAreCreatedEmpty)
{
    fixtures::TempFolder temp;
    // Neither the nested folders nor the file exist yet; loading creates both and leaves the file
    // empty.
    const auto file = temp.file("ZelvarLabs/Reelbox/data.xml");

    LoadedStore store(file);
    EXPECT_TRUE(file.existsAsFile());
    EXPECT_EQ(file.getSize(), 0);
    // An empty file gives a root named "data" with no elements.
    EXPECT_EQ(store.getRoot().getTagName(), "data");
    EXPECT_EQ(store.getRoot().getNumChildElements(), 0);
    // An empty file is the normal first-run state, not damage.
    EXPECT_FALSE(store.wasDamaged());
    EXPECT_EQ(store.getMovedAsideFile(), juce::File());
    // Nothing but the new file is in the folder, so no copy was moved aside.
    EXPECT_EQ(fixtures::fileNamesIn(file.getParentDirectory()), juce::StringArray({"data.xml"}));
}

TEST(SettingsStoreFile, DamagedFileIsMovedAsideBeforeTheNewStoreIsWritten)
{
    // One text is cut off inside an element and one is not XML; both must count as damage.
    const char* const damagedTexts[] = {"<data><abc cue=\"1\"", "not xml at all"};

    for (const auto* damaged : damagedTexts)
    {
        fixtures::TempFolder temp;
        storeFile(temp).replaceWithText(damaged);

        LoadedStore store(storeFile(temp));
        // A damaged file loads as an empty store, so the save writes a fresh file holding only the
        // new element.
        EXPECT_EQ(store.getRoot().getNumChildElements(), 0) << damaged;
        store.store(digitKey, "/a.wav", {3.0f, 0.0f, 0.0f});
        ASSERT_TRUE(store.save(storeFile(temp)));

        const auto bad = store.getMovedAsideFile();
        // The moved-aside copy holds the damaged text unchanged.
        EXPECT_EQ(bad.loadFileAsString(), damaged);
        const auto root = juce::XmlDocument(storeFile(temp)).getDocumentElement();
        ASSERT_NE(root, nullptr) << damaged;
        EXPECT_EQ(root->getChildElement(0)->getStringAttribute("cue"), "3");
    }
}

// A damaged store that follows an earlier one must not replace the earlier one's copy: each holds
// the points of its time. The bytes are compared, not the text: a damaged file may be anything.
TEST(SettingsStoreFile, DamagedFilesInARowAreAllKeptWithTheirBytes)
{
    fixtures::TempFolder temp;
    const auto file = storeFile(temp);
    const auto textBytes = [](const char* text) { return juce::MemoryBlock(text, std::strlen(text)); };
    // These bytes are not valid UTF-8 and include a zero byte, so only a byte comparison can
    // confirm the copy.
    const unsigned char binary[] = {'<', 'd', 0xff, 0xfe, 0, 0x80, '>', 0x0a};
    // The third is complete markup with a DOCTYPE, and the store still treats it as damaged.
    const std::vector<juce::MemoryBlock> damaged{
        textBytes("<data><a1 cue=\"1\"/><a2 cue=\"2"),
        juce::MemoryBlock(binary, sizeof(binary)),
        textBytes("<!DOCTYPE data [<!ENTITY x SYSTEM \"/dev/zero\">]><data><b cue=\"2\"/></data>"),
    };

    juce::Array<juce::File> moved;
    for (const auto& bytes : damaged)
    {
        ASSERT_TRUE(file.replaceWithData(bytes.getData(), bytes.getSize()));
        LoadedStore store(file);
        EXPECT_TRUE(store.wasDamaged());
        moved.add(store.getMovedAsideFile());
        // The fresh store, as on a first run.
        EXPECT_TRUE(file.existsAsFile());
        // Each load leaves an empty data.xml, so the next iteration overwrites that file and not a
        // moved copy.
        EXPECT_EQ(file.getSize(), 0);
    }

    for (int i = 0; i < moved.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(moved[i].getParentDirectory(), file.getParentDirectory());
        // Copies stay beside data.xml, named from "data.xml.bad-".
        EXPECT_TRUE(moved[i].getFileName().startsWith("data.xml.bad-")) << moved[i].getFileName();
        EXPECT_EQ(fixtures::bytesOf(moved[i]), damaged[(size_t)i]);
        // No copy shares a name with an earlier one, so none was overwritten.
        for (int j = 0; j < i; ++j)
            EXPECT_NE(moved[i], moved[j]);
    }
    // data.xml plus one copy per damaged file.
    EXPECT_EQ(fixtures::fileNamesIn(file.getParentDirectory()).size(), 1 + (int)damaged.size());
}

TEST(SettingsStoreFile, MovedAsideNamesCarryTheTimeAndACounterWhenTaken)
{
    fixtures::TempFolder temp;
    const auto file = storeFile(temp);
    const juce::Time when(2026, 11, 13, 19, 45, 1); // months count from 0
    const char* const expected[] = {"data.xml.bad-20261213-194501", "data.xml.bad-20261213-194501-2",
                                    "data.xml.bad-20261213-194501-3"};
    for (const auto* name : expected)
    {
        // movedAsideName returns the first free name: the bare time stamp, then -2 and -3 as each
        // earlier name is taken. Writing "taken" to each target is what makes the next call move
        // on.
        const auto target = SettingsStore::movedAsideName(file, when);
        EXPECT_EQ(target, file.getSiblingFile(name));
        ASSERT_TRUE(target.replaceWithText("taken"));
    }
}

TEST(SettingsStoreFile, AFreshStoreAfterDamageKeepsNewPoints)
{
    fixtures::TempFolder temp;
    const auto file = storeFile(temp);
    ASSERT_TRUE(file.replaceWithText("<data><old cue=\"7\""));
    {
        LoadedStore store(file);
        // A moved-aside copy shows the load found the damage.
        ASSERT_NE(store.getMovedAsideFile(), juce::File());
        store.store(digitKey, "/a.wav", {1.5f, 0.25f, 3.0f});
        ASSERT_TRUE(store.save(file));
    }

    LoadedStore reloaded(file);
    // Once the fresh store is saved the file is good again, so reloading reports no damage and
    // moves nothing aside.
    EXPECT_FALSE(reloaded.wasDamaged());
    EXPECT_EQ(reloaded.getMovedAsideFile(), juce::File());
    const auto points = reloaded.lookup(digitKey);
    EXPECT_EQ(points.cue, 1.5f);
    EXPECT_EQ(points.loopStart, 0.25f);
    EXPECT_EQ(points.loopEnd, 3.0f);
}

// A library of many thousands of files makes a store bigger than the other files' cap; refusing it
// would move every point aside.
TEST(SettingsStoreFile, AStoreBeyondTheOtherFilesCapLoads)
{
    fixtures::TempFolder temp;
    const auto file = storeFile(temp);
    {
        juce::FileOutputStream out(file);
        ASSERT_TRUE(out.openedOk());
        // The comment opened after the element lets padding push the file past
        // SafeXmlParser::maxFileBytes without adding elements. The loop keeps writing until the
        // position passes the cap.
        out << "<data><" << digitKey << " name=\"/a.wav\" cue=\"2.5\" p1=\"0\" p2=\"0\"/><!--";
        const juce::String padding = juce::String::repeatedString("0123456789abcdef", 4096);
        while (out.getPosition() <= SafeXmlParser::maxFileBytes)
            out << padding;
        out << "--></data>";
    }
    ASSERT_GT(file.getSize(), SafeXmlParser::maxFileBytes);

    LoadedStore store(file);
    // The whole file is read despite the cap, and the element at its start is found.
    EXPECT_FALSE(store.wasDamaged());
    EXPECT_EQ(store.lookup(digitKey).cue, 2.5f);
}

TEST(SettingsStoreFile, FadesFollowThePointsAndOnlyWhereOneWasSet)
{
    fixtures::TempFolder temp;
    {
        SettingsStore store;
        // Five values: cue, loop start, loop end, fade-in, fade-out.
        store.store("a1", "/music/faded.wav", {1.0f, 0.0f, 0.0f, 2.5f, 0.0f});
        store.store("a2", "/music/plain.wav", {1.0f, 0.0f, 0.0f, 0.0f, 0.0f});
        ASSERT_TRUE(store.save(storeFile(temp)));
    }
    // The bytes of an element without fades are what older versions wrote; the faded one carries
    // both fades after the points (a fade-out of 0 once the fade-in was set).
    const auto text = storeFile(temp).loadFileAsString();
    EXPECT_TRUE(text.contains(
        "<a1 name=\"/music/faded.wav\" cue=\"1\" p1=\"0\" p2=\"0\" fadein=\"2.5\" fadeout=\"0\"/>"))
        << text;
    EXPECT_TRUE(text.contains("<a2 name=\"/music/plain.wav\" cue=\"1\" p1=\"0\" p2=\"0\"/>")) << text;

    LoadedStore reloaded(storeFile(temp));
    const auto faded = reloaded.lookup("a1");
    EXPECT_EQ(faded.fadeIn, 2.5f);
    EXPECT_EQ(faded.fadeOut, 0.0f);
    EXPECT_EQ(faded.cue, 1.0f);

    // A fade set back to 0 is written as 0, so that it does not come back from the file.
    reloaded.store("a1", "/music/faded.wav", {1.0f, 0.0f, 0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(reloaded.save(storeFile(temp)));
    EXPECT_EQ(LoadedStore(storeFile(temp)).lookup("a1").fadeIn, 0.0f);
}
