#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class PlaylistEntry;

// What the waveform view draws of an entry's fades: each fade's equal-power curve in yellow, and the
// part of the waveform it takes away, above the curve, shaded. The fade-in runs from the cue, the
// fade-out up to the track's end.
//
// Threads: message thread only (the fades are the entry's atomics).
namespace WaveformFades
{
// `timeToX` gives the view's x of a time in seconds; `area` is the view without its scroll bar.
void paint(juce::Graphics& g, const PlaylistEntry& entry, juce::Rectangle<float> area,
           const std::function<float(double)>& timeToX);

// Changes whenever what paint draws changes (a stored NaN stays the same), so that the view
// repaints then, and only then.
juce::uint64 fingerprint(const PlaylistEntry& entry);
} // namespace WaveformFades
