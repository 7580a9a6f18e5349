/*
 * Copies the owned array's entry pointers into a plain vector and searches them by address.
 */
#include "engine/PlaylistSnapshot.h"

#include "engine/PlaylistEntry.h"

PlaylistSnapshot::PlaylistSnapshot(const juce::OwnedArray<PlaylistEntry>& entries)
    : items(entries.begin(), entries.end())
{
}

bool PlaylistSnapshot::contains(const PlaylistEntry* entry, int likelyIndex) const noexcept
{
    if (entry == nullptr)
        return false;
    // The guessed index costs one comparison; only a miss scans the whole list.
    return get(likelyIndex) == entry || indexOf(entry) >= 0;
}

int PlaylistSnapshot::indexOf(const PlaylistEntry* entry) const noexcept
{
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == entry)
            return (int)i;
    return -1;
}
