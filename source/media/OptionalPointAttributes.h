#pragma once

#include "media/SettingsStore.h"

#include <juce_core/juce_core.h>

// The XML attributes of the points a file may or may not have: "hot1" ... "hot8", "segue" and
// "intro", in that order, each written only while the point is set (with NumberText, as "cue" is),
// so that an element without any keeps the bytes it always had. Shared by data.xml (SettingsStore)
// and the state chunk (PlaylistState), which carry them the same way.
//
// Threads: pure functions on the caller's elements; any thread.
namespace OptionalPointAttributes
{
// "hot1" ... "hot8" for n = 1 ... 8.
juce::String hotCueName(int n);

// Sets the attribute of every set point and removes the attribute of every unset one (appended
// attributes go after the element's existing ones).
void write(juce::XmlElement& element, const SettingsStore::Points& points);

// Reads the attributes into `points` (NumberText's rules): a missing attribute, text without a
// digit, or a time that is negative or no finite number, reads as not set. The other fields of `points` are
// left as they are.
void read(const juce::XmlElement& element, SettingsStore::Points& points);

// Whether both hold the same optional points.
bool same(const SettingsStore::Points& a, const SettingsStore::Points& b);

// Removes from `target` each of these attributes that `source` does not have, so that a point
// cleared here is cleared in the copy written over (attributes are otherwise only ever set).
void removeThoseMissingFrom(juce::XmlElement& target, const juce::XmlElement& source);
} // namespace OptionalPointAttributes
