// Hot cues, the segue and the intro end in data.xml: attributes after all the others, written only
// where a file has one, so that every other element keeps its bytes.
#include "media/SettingsStore.h"
#include "support/AudioFixtures.h"
#include "support/FileFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct LoadedStore : SettingsStore
{
    explicit LoadedStore(const juce::File& file) { load(file); }
};

// A store as this version writes it for files without hot cues: points, fades and a cached
// loudness. Its bytes are what an older version wrote.
juce::String writeOlderStore(const juce::File& file)
{
    SettingsStore store;
    store.store("a1", "/music/one.wav", {1.5f, 0.0f, 0.0f});
    store.store("a2", "/music/two.wav", {0.0f, 2.0f, 4.0f, 0.5f, 0.0f});
    store.storeLoudness("a2", "/music/two.wav", {-14.25f, -1.0f, 1234, 99});
    store.store("a3", "/music/three.wav", {0.25f, 0.0f, 0.0f});
    EXPECT_TRUE(store.save(file));
    return file.loadFileAsString();
}

// The text of a file split around the element of `key`: before it, it, after it.
struct Split
{
    juce::String before, element, after;
};

Split splitAround(const juce::String& text, const juce::String& key)
{
    const auto start = text.indexOf("<" + key + " ");
    const auto end = text.indexOf(start, "/>") + 2;
    return {text.substring(0, start), text.substring(start, end), text.substring(end)};
}

SettingsStore::Points withHotCues(SettingsStore::Points points)
{
    points.hotCues[0] = 0.5f;
    points.hotCues[2] = 0.1f;
    points.hotCues[7] = 12.0f;
    points.segue = 30.25f;
    points.intro = 7.0f;
    return points;
}
} // namespace

TEST(HotCueStore, OnlyTheEditedElementChangesItsBytesAndItsPointsRoundTrip)
{
    fixtures::TempFolder temp;
    const auto file = temp.file("data.xml");
    const auto older = writeOlderStore(file);

    {
        LoadedStore store(file);
        const auto held = store.lookup("a2");
        EXPECT_FALSE(OptionalPoint::isSet(held.segue));
        EXPECT_FALSE(OptionalPoint::isSet(held.intro));
        for (const auto hotCue : held.hotCues)
            EXPECT_FALSE(OptionalPoint::isSet(hotCue)) << "an old file reads as none";
        store.store("a2", "/music/two.wav", withHotCues(held));
        ASSERT_TRUE(store.save(file));
    }

    // Every byte outside the edited element as it was; the element gains its points after all its
    // attributes, in the order hot1 ... hot8, segue, intro, formatted as "cue" is.
    const auto before = splitAround(older, "a2");
    const auto after = splitAround(file.loadFileAsString(), "a2");
    EXPECT_EQ(after.before, before.before);
    EXPECT_EQ(after.after, before.after);
    const auto flat = [](const juce::String& text)
    { return text.replace("\r\n", " ").replace("\n", " ").trim(); };
    auto element = flat(after.element);
    while (element.contains("  "))
        element = element.replace("  ", " ");
    EXPECT_TRUE(element.endsWith("mtime=\"99\" hot1=\"0.5\" hot3=\"0.10000000149011611938\" hot8=\"12\" "
                                 "segue=\"30.25\" intro=\"7\"/>"))
        << element;

    LoadedStore reread(file);
    const auto points = reread.find("a2");
    ASSERT_TRUE(points.has_value());
    EXPECT_EQ(points->hotCues[0], 0.5f);
    EXPECT_EQ(points->hotCues[2], 0.1f);
    EXPECT_EQ(points->hotCues[7], 12.0f);
    EXPECT_FALSE(OptionalPoint::isSet(points->hotCues[1]));
    EXPECT_EQ(points->segue, 30.25f);
    EXPECT_EQ(points->intro, 7.0f);
    EXPECT_EQ(points->fadeIn, 0.5f) << "the other points are kept";
}

TEST(HotCueStore, ACueClearedAgainLeavesTheFileAsItWasBefore)
{
    fixtures::TempFolder temp;
    const auto file = temp.file("data.xml");
    const auto older = writeOlderStore(file);
    {
        LoadedStore store(file);
        store.store("a1", "/music/one.wav", withHotCues(store.lookup("a1")));
        ASSERT_TRUE(store.save(file));
    }
    ASSERT_NE(file.loadFileAsString(), older);
    {
        // Saved over a file that has them: a cleared point must leave it, not stay from the file.
        LoadedStore store(file);
        store.store("a1", "/music/one.wav", {1.5f, 0.0f, 0.0f});
        ASSERT_TRUE(store.save(file));
    }
    EXPECT_EQ(file.loadFileAsString(), older);
}

// What a hand-edited or damaged attribute reads as.
TEST(HotCueStore, TextThatIsNoTimeReadsAsNotSet)
{
    struct Case
    {
        const char* text;
        float expected; // NaN: not set
    };
    const float unset = OptionalPoint::unset;
    const Case cases[] = {
        {"2.5", 2.5f},  {"0", 0.0f},    {" 3", 3.0f},   {"-1", unset},   {"", unset},
        {"nan", unset}, {"inf", unset}, {"abc", unset}, {"-0.5", unset},
    };
    for (const auto& c : cases)
    {
        fixtures::TempFolder temp;
        const auto file = temp.file("data.xml");
        ASSERT_TRUE(file.replaceWithText(
            juce::String("<data><a1 name=\"/x.wav\" cue=\"0\" p1=\"0\" p2=\"0\" hot4=\"") + c.text +
            "\" segue=\"" + c.text + "\"/></data>"));
        LoadedStore store(file);
        const auto points = store.find("a1");
        ASSERT_TRUE(points.has_value());
        for (const auto read : {points->hotCues[3], points->segue})
        {
            if (std::isnan(c.expected))
                EXPECT_FALSE(OptionalPoint::isSet(read)) << c.text;
            else
                EXPECT_EQ(read, c.expected) << c.text;
        }
    }
}
