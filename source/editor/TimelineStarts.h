#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

class ReelboxProcessor;

// Where each row of the list starts on the host's timeline in timeline mode, in seconds, laid out
// as the engine lays it out (TimelineLayout) at the host's rate, and how the table writes it.
//
// Threads: message thread only.
namespace TimelineStarts
{
// Where a row is heard on the timeline, from its first second to the one after its last.
struct Span
{
    double start = 0.0;
    double end = 0.0;
};
std::vector<Span> spansOf(ReelboxProcessor& processor);
std::vector<double> of(ReelboxProcessor& processor);
// "m:ss.s", hours counted in minutes, as the table's START column shows it.
juce::String format(double seconds);
// A time the user typed: seconds ("83.5"), "m:ss.s" or "h:mm:ss.s"; nothing for text that is not
// a time of 0 or more (a field past 59, a sign, letters, an empty field).
std::optional<double> parse(const juce::String& text);
} // namespace TimelineStarts
