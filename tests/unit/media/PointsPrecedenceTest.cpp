#include "media/PointsPrecedence.h"

#include <gtest/gtest.h>

// Which record of a file's points an entry starts with, and which one a save keeps on disk.
namespace
{
SettingsStore::Points pointsAt(float cue, juce::int64 editedMs, float fades = 0.0f)
{
    SettingsStore::Points points{cue, 0.0f, 0.0f, fades, fades};
    points.editedMs = editedMs;
    return points;
}
} // namespace

TEST(PointsPrecedence, AnEntryTakesTheLaterEditAndOtherwiseTheStore)
{
    using Points = std::optional<SettingsStore::Points>;
    struct Case
    {
        const char* name;
        Points stored;
        Points carried;
        std::optional<float> cue; // nothing: no points chosen (the entry looks the file up)
        bool storeThem;
    };
    const Case cases[] = {
        {"nothing known", std::nullopt, std::nullopt, std::nullopt, false},
        {"only the store", pointsAt(1, 100), std::nullopt, 1.0f, false},
        {"only the project", std::nullopt, pointsAt(2, 0), 2.0f, true},
        {"project edited later", pointsAt(1, 100), pointsAt(2, 200), 2.0f, true},
        {"store edited later", pointsAt(1, 200), pointsAt(2, 100), 1.0f, false},
        {"edited at the same time", pointsAt(1, 100), pointsAt(2, 100), 1.0f, false},
        {"project without a time", pointsAt(1, 100), pointsAt(2, 0), 1.0f, false},
        {"store without a time", pointsAt(1, 0), pointsAt(2, 200), 1.0f, false},
    };
    for (const auto& c : cases)
    {
        const auto choice = PointsPrecedence::chooseForEntry(c.stored, c.carried);
        ASSERT_EQ(choice.points.has_value(), c.cue.has_value()) << c.name;
        if (c.cue.has_value())
        {
            EXPECT_EQ(choice.points->cue, *c.cue) << c.name;
        }
        EXPECT_EQ(choice.storeThem, c.storeThem) << c.name;
    }

    // A project carries no fades: the store's stay with the project's later points.
    const auto choice = PointsPrecedence::chooseForEntry(pointsAt(1, 100, 0.5f), pointsAt(2, 200));
    EXPECT_EQ(choice.points->fadeIn, 0.5f);
    EXPECT_EQ(choice.points->fadeOut, 0.5f);
    EXPECT_EQ(choice.points->editedMs, 200);
}

TEST(PointsPrecedence, ASaveKeepsTheDisksPointsOnlyWhenTheyWereEditedLater)
{
    struct Case
    {
        juce::int64 ours, onDisk;
        bool diskLater;
    };
    const Case cases[] = {
        {0, 0, false},                     // neither stamped: ours, as always
        {100, 0, false},                   // the disk's never stamped
        {0, 100, true},                    // ours never stamped (a loudness change over old points)
        {100, 200, true},                  // a later edit by another instance
        {200, 100, false},                 // ours is later
        {100, 100, false}, {-5, 0, false}, // a damaged time reads as none
    };
    for (const auto& c : cases)
        EXPECT_EQ(PointsPrecedence::diskEditIsLater(c.ours, c.onDisk), c.diskLater)
            << c.ours << " " << c.onDisk;
}
