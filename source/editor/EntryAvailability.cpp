/*
 * Sorts an entry into one of four states by checks in a fixed order, then gives each state the
 * short word shown for it.
 */
#include "editor/EntryAvailability.h"

#include "plugin/ReelboxProcessor.h"

EntryAvailability::State EntryAvailability::of(const PlaylistEntry& entry, const ReelboxProcessor& processor)
{
    // Checked first, so a restored row reads "checking" before the file system or the loader's
    // failures are consulted.
    if (!entry.isChecked())
        return State::checking;
    if (!juce::File(entry.getPath()).existsAsFile())
        return State::missing;
    // An entry whose file no reader opened when it was added has neither rate nor length.
    const auto unreadableWhenAdded = entry.getSampleRate() <= 0.0f;
    if (unreadableWhenAdded || processor.hasFailedToOpen(entry))
        return State::unreadable;
    return State::readable;
}

juce::String EntryAvailability::describe(State state)
{
    switch (state)
    {
        case State::missing:
            return "missing";
        case State::unreadable:
            return "unreadable";
        case State::checking:
            return "checking";
        case State::readable:
            break;
    }
    // Readable falls through to here and gets the empty text.
    return {};
}
