/*
 * Debounces the writing of edited points. Each look compares every entry's points and the store's
 * revision, and restarts the quiet interval on any change. Once that interval has passed with
 * nothing new, write pushes the entries' edits into the store and saves it.
 */
#include "engine/PointsAutosave.h"

#include "common/PluginFolder.h"
#include "common/ThreadRole.h"

PointsAutosave::PointsAutosave(Playlist& playlistToWatch, SettingsStore& storeToWrite)
    : playlist(playlistToWatch)
    , store(storeToWrite)
    , seenRevision(storeToWrite.getRevision())
{
}

bool PointsAutosave::isDue(bool waitingChanges, double lastChangeTick, double nowTick, double quiet)
{
    // With quiet at 2000, a change seen at tick 1000 is due from tick 3000. Another change seen at
    // 2500 moves that to 4500.
    return waitingChanges && nowTick - lastChangeTick >= quiet;
}

void PointsAutosave::look(juce::int64 wallMs, double tickMs)
{
    REELBOX_ASSERT_THREAD(ThreadRole::message);
    if (store.isReadOnly())
        return;

    if (noteChanges(wallMs))
    {
        waiting = true;
        lastChangeTickMs = tickMs;
    }
    if (!isDue(waiting, lastChangeTickMs, tickMs))
        return;

    write();
    // A failed write (a full disk, a folder that cannot be made) is tried again after another quiet
    // interval, not at every look.
    waiting = entriesEdited || store.hasUnsavedChanges();
    lastChangeTickMs = tickMs;
}

bool PointsAutosave::noteChanges(juce::int64 wallMs)
{
    bool changed = false;
    for (int i = 0; i < playlist.size(); ++i)
        if (auto* entry = playlist.get(i); entry != nullptr && entry->noteEdits(wallMs))
            changed = true;
    // Kept set across looks until write stores the edits, since noteEdits reports each change only
    // once.
    entriesEdited = entriesEdited || changed;

    if (store.getRevision() != seenRevision)
    {
        seenRevision = store.getRevision();
        changed = true;
    }
    return changed;
}

void PointsAutosave::write()
{
    if (entriesEdited)
    {
        for (int i = 0; i < playlist.size(); ++i)
            if (auto* entry = playlist.get(i))
                entry->storeEditedPoints();
        entriesEdited = false;
    }
    if (store.hasUnsavedChanges())
        store.save(PluginFolder::getSettingsStoreFile());
    // Taking the revision after storing and saving means the store's own changes from this write
    // are not seen as new at the next look.
    seenRevision = store.getRevision();
}
