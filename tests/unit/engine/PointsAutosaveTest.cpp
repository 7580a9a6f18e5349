#include "engine/PointsAutosave.h"

#include <gtest/gtest.h>

// When changes that wait are written: once nothing changed for the quiet interval, not before.
TEST(PointsAutosave, WritesOnceChangesHavePausedForTheQuietInterval)
{
    struct Case
    {
        bool waiting;
        double lastChange, now;
        bool due;
    };
    const Case cases[] = {
        {false, 0.0, 10000.0, false},                                  // nothing waits
        {true, 1000.0, 1000.0, false},                                 // just changed
        {true, 1000.0, 1000.0 + PointsAutosave::quietMs - 1.0, false}, // still within the interval
        {true, 1000.0, 1000.0 + PointsAutosave::quietMs, true},
        {true, 1000.0, 60000.0, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PointsAutosave::isDue(c.waiting, c.lastChange, c.now), c.due)
            << c.lastChange << " " << c.now;
}
