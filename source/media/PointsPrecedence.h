#pragma once

#include "media/SettingsStore.h"

#include <optional>

// Which record of a file's points holds the later edit, where two disagree: the settings store
// (data.xml) and a project's state chunk when an entry is made, or data.xml as it is on disk and an
// instance's own copy when that instance saves. Each record carries the time of its last edit
// (Points::editedMs, 0 where unknown). Records without a time keep the rules older versions had.
//
// Threads: pure functions; any thread.
namespace PointsPrecedence
{
// What an entry made for a file starts with, from the store's points for it (if any) and the points
// a restored project carried (if any), and whether the store must learn them.
//  - The store has none: the carried points, stored; with none carried, nothing (the caller looks
//    the file up, which starts it at zero).
//  - Both, and both carry an edit time, the carried one later: the carried points, with the store's
//    fades (a project carries none), stored.
//  - Otherwise the store's points, as older versions always chose: an edit time known on one side
//    only says nothing about the other.
struct EntryChoice
{
    std::optional<SettingsStore::Points> points;
    bool storeThem = false;
};
EntryChoice chooseForEntry(const std::optional<SettingsStore::Points>& stored,
                           const std::optional<SettingsStore::Points>& carried);

// Whether the points on disk were edited after ours, so that a save keeps them rather than
// writing ours over them. A missing time counts as the oldest: points that were never stamped lose
// to any stamped edit, and between two unstamped records ours win, as they always did.
bool diskEditIsLater(juce::int64 oursEditedMs, juce::int64 onDiskEditedMs);
} // namespace PointsPrecedence
