#pragma once

#include <juce_core/juce_core.h>

class PlaylistEntry;
class ReelboxProcessor;

// A non-owning pointer to a playlist entry that is checked against the processor's playlist before
// every use, so that a component never reads an entry the playlist has deleted, whatever order the
// user clicks in. An entry that is gone is forgotten; so is one whose address now belongs to a new
// entry of another file.
//
// Threads: message thread only (it reads the playlist's structure, which that thread owns).
class CheckedEntryPointer
{
public:
    explicit CheckedEntryPointer(const ReelboxProcessor& processor);

    void reset(PlaylistEntry* newEntry = nullptr);

    // The entry while the playlist still holds it, else null (and from then on null).
    PlaylistEntry* get();

    // Whether an entry was set and not yet found gone (does not check the playlist).
    bool isSet() const { return entry != nullptr; }

private:
    bool isStillInPlaylist() const;

    const ReelboxProcessor* processor;
    PlaylistEntry* entry = nullptr;
    juce::String path;
};
