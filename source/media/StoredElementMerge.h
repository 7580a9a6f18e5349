#pragma once

#include <juce_core/juce_core.h>

// How a save of data.xml (SettingsStore::save) writes one file's element, as this instance holds it,
// over the element the file has now, which other instances and processes may have written since.
//
// Threads: pure functions on the caller's elements; any thread.
namespace StoredElementMerge
{
// "edited": when the element's points were last edited, in milliseconds since 1970; 0 where it is
// missing or no time.
juce::int64 editTimeOf(const juce::XmlElement& element);

// Sets ours over theirs: all our attributes (a hot cue, segue or intro end we cleared is removed
// there too), or, when their points were edited after ours (see PointsPrecedence), only the path.
// The cached figures ("lufs", "truepeak", "frames" with the "size" and "mtime" they belong to)
// travel together: where we hold a set, it replaces theirs whole.
void mergeInto(juce::XmlElement& theirs, const juce::XmlElement& ours);
} // namespace StoredElementMerge
