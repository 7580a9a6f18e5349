/*
 * Tests two SettingsStore objects loaded from the same data.xml saving in turn. A save writes the
 * elements this object changed since its own last save. For an element both changed, the disk's
 * points survive when their edit time is later, while the saver's loudness is still written. Each
 * check reads the attribute back from the file itself through SafeXmlParser.
 */
#include "common/SafeXmlParser.h"
#include "media/SettingsStore.h"
#include "support/AudioFixtures.h"

#include <gtest/gtest.h>

// Two instances share data.xml and save it many times while they run: each save writes what changed
// since its last one, and never puts older points over a later edit that another instance wrote.
namespace
{
const char* const shared = "0123456789abcdef0123456789abcdef";
const char* const other = "9f86d081884c7d659a2feaa0c55ad015";

SettingsStore::Points pointsAt(float cue, juce::int64 editedMs = 0)
{
    SettingsStore::Points points{cue, 0.0f, 0.0f};
    points.editedMs = editedMs;
    return points;
}

// Loading in the constructor means each Instance starts from the file as it is at that moment,
// like an instance that has just started.
struct Instance : SettingsStore
{
    explicit Instance(const juce::File& file) { load(file); }
};

juce::String attributeOnDisk(const juce::File& file, const char* key, const char* attribute)
{
    const auto root = SafeXmlParser::parseFile(file);
    const auto* element = root != nullptr ? root->getChildByName(key) : nullptr;
    return element != nullptr ? element->getStringAttribute(attribute) : juce::String("<none>");
}
} // namespace

TEST(SettingsStoreMerge, ASecondSaveLeavesWhatAnotherInstanceWroteSinceTheFirst)
{
    fixtures::TempFolder temp;
    const auto file = temp.file("data.xml");
    Instance first(file), second(file);

    first.store(shared, "/a.wav", pointsAt(1.0f));
    ASSERT_TRUE(first.save(file));
    EXPECT_FALSE(first.hasUnsavedChanges());
    second.store(shared, "/a.wav", pointsAt(2.0f));
    ASSERT_TRUE(second.save(file));

    // The first instance changes another file only: the shared file keeps the second one's cue.
    first.store(other, "/b.wav", pointsAt(3.0f));
    EXPECT_TRUE(first.hasUnsavedChanges());
    ASSERT_TRUE(first.save(file));
    // The first instance still holds cue 1 for "/a.wav", but its second save carries only the new
    // key, so the second instance's cue 2 stays.
    EXPECT_EQ(attributeOnDisk(file, shared, "cue"), "2");
    EXPECT_EQ(attributeOnDisk(file, other, "cue"), "3");
}

TEST(SettingsStoreMerge, TheDisksLaterEditKeepsItsPointsAndTakesOurLoudness)
{
    struct Case
    {
        const char* name;
        juce::int64 oursEdited, theirsEdited;
        const char* cueOnDisk;
        const char* editedOnDisk;
    };
    // With times 100 and 200 the disk keeps cue 2 and time 200. With 300 over 200 our cue 1 and
    // time 300 are written. With no times, ours wins and no edited attribute is written. Every
    // case writes our loudness.
    const Case cases[] = {
        {"their edit is later", 100, 200, "2", "200"},
        {"our edit is later", 300, 200, "1", "300"},
        {"neither has a time, as before", 0, 0, "1", ""},
    };
    for (const auto& c : cases)
    {
        fixtures::TempFolder temp;
        const auto file = temp.file("data.xml");
        Instance ours(file), theirs(file);

        ours.store(shared, "/a.wav", pointsAt(1.0f, c.oursEdited));
        theirs.store(shared, "/a.wav", pointsAt(2.0f, c.theirsEdited));
        ASSERT_TRUE(theirs.save(file));
        ours.storeLoudness(shared, "/a.wav", {-20.0f, -1.0f, 1234, 5678});
        ASSERT_TRUE(ours.save(file));

        EXPECT_EQ(attributeOnDisk(file, shared, "cue"), c.cueOnDisk) << c.name;
        EXPECT_EQ(attributeOnDisk(file, shared, "edited"), c.editedOnDisk) << c.name;
        EXPECT_EQ(attributeOnDisk(file, shared, "lufs"), "-20") << c.name;
        EXPECT_EQ(attributeOnDisk(file, shared, "size"), "1234") << c.name;
    }

    // Points stored over old ones without a time (a measurement) never beat a stamped edit.
    fixtures::TempFolder temp;
    const auto file = temp.file("data.xml");
    Instance ours(file), theirs(file);
    ours.store(shared, "/a.wav", pointsAt(1.0f));
    ASSERT_TRUE(ours.save(file));
    // measuring loads cue 1 without a time and changes only loudness; its save must still leave
    // the disk's stamped cue 2.
    Instance measuring(file);
    theirs.store(shared, "/a.wav", pointsAt(2.0f, 200));
    ASSERT_TRUE(theirs.save(file));
    measuring.storeLoudness(shared, "/a.wav", {-20.0f, -1.0f, 1, 2});
    ASSERT_TRUE(measuring.save(file));
    EXPECT_EQ(attributeOnDisk(file, shared, "cue"), "2");
    EXPECT_EQ(attributeOnDisk(file, shared, "edited"), "200");
}
