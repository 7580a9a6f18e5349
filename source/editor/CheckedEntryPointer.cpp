#include "editor/CheckedEntryPointer.h"

#include "plugin/ReelboxProcessor.h"

CheckedEntryPointer::CheckedEntryPointer(const ReelboxProcessor& owner)
    : processor(&owner)
{
}

void CheckedEntryPointer::reset(PlaylistEntry* newEntry)
{
    entry = newEntry;
    path = entry != nullptr ? entry->getPath() : juce::String();
}

PlaylistEntry* CheckedEntryPointer::get()
{
    if (entry != nullptr && !isStillInPlaylist())
        reset();
    return entry;
}

bool CheckedEntryPointer::isStillInPlaylist() const
{
    // A linear scan: playlists hold hundreds of entries at most and this runs a few dozen times a
    // second, which costs far less than the repaint it guards.
    for (int i = 0; i < processor->getNumEntries(); ++i)
        if (processor->getEntry(i) == entry)
            return entry->getPath() == path;
    return false;
}
