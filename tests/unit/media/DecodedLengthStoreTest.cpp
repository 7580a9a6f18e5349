#include "media/SettingsStore.h"

#include <gtest/gtest.h>

// data.xml keeps the lengths found by decoding compressed files with the size and time of the file
// they belong to, as it keeps the loudness: figures of one version of a file travel together.
namespace
{
const char* const key = "0123456789abcdef0123456789abcdef";

juce::String attribute(const SettingsStore& store, const char* name)
{
    const auto* element = store.getRoot().getChildByName(key);
    return element != nullptr ? element->getStringAttribute(name, "<none>") : "<no element>";
}
} // namespace

TEST(DecodedLengthStore, ALengthGivesAFileNoPointsAndIsHandedBackForTheCache)
{
    SettingsStore store;
    store.storeDecodedLength(key, "/music/a.mp3", 2646000, 960000, 1700000000000);
    // An entry made for the file afterwards takes the points its project carries.
    EXPECT_EQ(store.find(key), std::nullopt);
    EXPECT_EQ(attribute(store, "name"), "/music/a.mp3");

    const auto counts = store.getDecodedLengths();
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_EQ(counts[0].path, "/music/a.mp3");
    EXPECT_EQ(counts[0].frames, 2646000);
    EXPECT_EQ(counts[0].size, 960000);
    EXPECT_EQ(counts[0].modifiedMs, 1700000000000);

    // The same count again changes nothing, so nothing waits to be saved for it.
    const auto revision = store.getRevision();
    store.storeDecodedLength(key, "/music/a.mp3", 2646000, 960000, 1700000000000);
    EXPECT_EQ(store.getRevision(), revision);
}

TEST(DecodedLengthStore, FiguresOfAnotherVersionOfTheFileAreDropped)
{
    struct Case
    {
        const char* name;
        juce::int64 lengthSize, lengthTime; // the version the length is stored for
        const char* lufsAfter;
    };
    const Case cases[] = {
        {"same version", 1000, 5000, "-20"},
        {"rewritten since", 1200, 6000, "<none>"},
    };
    for (const auto& c : cases)
    {
        SettingsStore store;
        store.store(key, "/music/a.mp3", {1.0f, 0.0f, 0.0f});
        store.storeLoudness(key, "/music/a.mp3", {-20.0f, -1.0f, 1000, 5000});
        store.storeDecodedLength(key, "/music/a.mp3", 44100, c.lengthSize, c.lengthTime);
        EXPECT_EQ(attribute(store, "lufs"), c.lufsAfter) << c.name;
        EXPECT_EQ(attribute(store, "frames"), "44100") << c.name;
        EXPECT_EQ(attribute(store, "size"), juce::String(c.lengthSize)) << c.name;
        EXPECT_EQ(attribute(store, "cue"), "1") << c.name;

        // And the other way round: a measurement of a newer version drops the length.
        store.storeLoudness(key, "/music/a.mp3", {-18.0f, -1.0f, 1500, 7000});
        EXPECT_EQ(attribute(store, "frames"), "<none>") << c.name;
    }
}
