#pragma once

#include <juce_core/juce_core.h>

#include <vector>

class PlaylistEntry;

// The playlist as the audio thread and the track loader see it: an immutable list of entry
// pointers. The message thread builds a new one for every change of the list and publishes it with
// one atomic pointer swap (see Playlist); readers use whichever one they loaded for the rest
// of their pass, and the entries it names stay alive until every reader has left that pass.
//
// Threads: built on the message thread; read by any thread without a lock. Never changes.
class PlaylistSnapshot
{
public:
    PlaylistSnapshot() = default;
    explicit PlaylistSnapshot(const juce::OwnedArray<PlaylistEntry>& entries);

    int size() const noexcept { return (int)items.size(); }
    // Null for an index outside the list, as OwnedArray's operator[] is.
    PlaylistEntry* get(int index) const noexcept
    {
        return juce::isPositiveAndBelow(index, size()) ? items[(size_t)index] : nullptr;
    }
    // Whether the entry is in this list, trying likelyIndex first. Compares addresses only, so it
    // may be asked about an entry that has been deleted since.
    bool contains(const PlaylistEntry* entry, int likelyIndex) const noexcept;
    int indexOf(const PlaylistEntry* entry) const noexcept;

private:
    std::vector<PlaylistEntry*> items;
};
