#pragma once

#include "engine/Playlist.h"
#include "media/SettingsStore.h"

#include <juce_core/juce_core.h>

// Writes edited points to data.xml soon after the last edit, so that a crash loses at most that
// quiet interval rather than every edit of the session (the engine's destructor saves too, but a
// crashed or killed host never gets there). Each look notes the entries' edits
// (PlaylistEntry::noteEdits); once an entry or the store changed and then nothing changed for the
// quiet interval, the edited points go into the store and the store is saved, which merges per key
// with what other instances wrote and replaces the file atomically (SettingsStore::save). A store
// that only reads is never saved.
//
// Threads: message thread only (the engine calls look from serviceMessageThread, a few times a
// second), like the playlist's entries and the store it writes.
class PointsAutosave
{
public:
    static constexpr double quietMs = 2000.0;

    PointsAutosave(Playlist& playlist, SettingsStore& store);

    // `wallMs`: the time of day (milliseconds since 1970) an edit seen now is stamped with;
    // `tickMs`: a steady clock in milliseconds, for the quiet interval.
    void look(juce::int64 wallMs, double tickMs);

    // Whether changes that waited since lastChangeTickMs are due to be written at nowTickMs.
    static bool isDue(bool waiting, double lastChangeTickMs, double nowTickMs, double quiet = quietMs);

private:
    // Notes every entry's edits; whether any entry or the store changed since the last look.
    bool noteChanges(juce::int64 wallMs);
    void write();

    Playlist& playlist;
    SettingsStore& store;
    // The store's revision at the last look, whether entries hold edits not yet stored, whether
    // anything waits to be written and since when (steady clock).
    juce::uint64 seenRevision = 0;
    bool entriesEdited = false;
    bool waiting = false;
    double lastChangeTickMs = 0.0;
};
