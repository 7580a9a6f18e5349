/*
 * Checks the range rules of TrackSelection, one table each. currentOf maps a stored index to the
 * current entry, or -1 when it lies outside the list. resolve turns a requested index, the current
 * one and the list's size into select, unchanged or stop, with an index.
 */
#include "engine/TrackSelection.h"

#include <gtest/gtest.h>

namespace
{
using Outcome = TrackSelection::Outcome;

struct SelectionCase
{
    const char* what;
    int requested;
    int current;
    int numEntries;
    TrackSelection expected;
};

// One past the end selects the last entry, restarting it when it is already current. Two or more
// past the end, or any request below 0, stops. An empty list, or asking for the current index
// again, leaves things unchanged with index -1.
const SelectionCase selectionCases[] = {
    {"next in the middle", 2, 1, 4, {Outcome::select, 2}},
    {"previous in the middle", 0, 1, 4, {Outcome::select, 0}},
    {"the first entry when none is current", 0, -1, 3, {Outcome::select, 0}},
    {"any entry by index", 3, 0, 5, {Outcome::select, 3}},
    {"next after the last restarts the last", 3, 2, 3, {Outcome::select, 2}},
    {"one past the end from elsewhere selects the last", 4, 1, 4, {Outcome::select, 3}},
    {"the current entry again", 1, 1, 4, {Outcome::unchanged, -1}},
    {"anything in an empty list", 0, -1, 0, {Outcome::unchanged, -1}},
    {"next in an empty list", 1, 0, 0, {Outcome::unchanged, -1}},
    {"previous before the first stops", -1, 0, 4, {Outcome::stop, -1}},
    {"two past the end stops", 5, 2, 3, {Outcome::stop, -1}},
    {"far beyond the end stops", 1000, 0, 3, {Outcome::stop, -1}},
    {"a negative request stops", -7, 2, 3, {Outcome::stop, -1}},
    // CLEAR keeps the index; a shorter list loaded after it leaves the index pointing past it.
    {"the first entry when the current index is past the list", 0, 14, 4, {Outcome::select, 0}},
    {"one past the end while the index points there selects the last", 4, 4, 4, {Outcome::select, 3}},
};
} // namespace

TEST(TrackSelection, AnIndexOutsideTheListMeansNoCurrentTrack)
{
    const struct
    {
        int index;
        int numEntries;
        // Index 4 of 4 entries is one past the end and so gives -1, as does index 0 of an empty
        // list.
        int expected;
    } cases[] = {{-1, 4, -1}, {0, 4, 0}, {3, 4, 3}, {4, 4, -1}, {14, 4, -1}, {0, 0, -1}, {-5, 2, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(TrackSelection::currentOf(c.index, c.numEntries), c.expected)
            << "index " << c.index << " of " << c.numEntries;
}

TEST(TrackSelection, FollowsOneSetOfRangeRulesForEveryCaller)
{
    for (const auto& c : selectionCases)
    {
        const auto actual = TrackSelection::resolve(c.requested, c.current, c.numEntries);
        EXPECT_EQ(actual.outcome, c.expected.outcome) << c.what;
        EXPECT_EQ(actual.index, c.expected.index) << c.what;
    }
}
