#pragma once

#include <juce_core/juce_core.h>

class PlaylistEntry;
class ReelboxProcessor;

// Whether an entry's file can be played, as the table and the waveform view tell the user: a file
// that is gone, or one that is there but that no reader (neither the entry's own look when it was
// added nor the track loader's last attempt) could open, or a restored row whose file is still being
// checked (see PlaylistEntry::isChecked).
//
// Threads: message thread (it looks at the file system and at the loader's published failures).
class EntryAvailability
{
public:
    enum class State
    {
        readable,
        missing,
        unreadable,
        checking
    };

    static State of(const PlaylistEntry& entry, const ReelboxProcessor& processor);
    // "missing" / "unreadable" / "checking", or empty for a readable file.
    static juce::String describe(State state);
};
