#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class PlaylistEntry;

// What the waveform view draws of an entry's hot cues, segue and intro end, over the waveform:
// each set hot cue a line in its own colour with its number in a flag at the top, the segue a line
// with "SEG" in a flag at the bottom, and the intro a shade from the cue to the intro's end with
// "INTRO" in a flag there. Points beyond the track's end are drawn at the end.
//
// Threads: message thread only (the points are the entry's atomics).
namespace WaveformCueMarks
{
// The colour of hot cue 1 ... 8: eight hues apart from each other and from the view's own lines
// (the red position, the white cue, the blue loop, the yellow fades), bright enough on its grey.
juce::Colour hotCueColour(int hotCue);
juce::Colour segueColour();
juce::Colour introColour();
// The intro's shade: introColour at this alpha over the waveform.
constexpr juce::uint8 introShadeAlpha = 0x50;
// The width of a mark's line and the height of its flag, in pixels.
constexpr float lineWidth = 2.0f;
constexpr float flagHeight = 12.0f;

// `timeToX` gives the view's x of a time in seconds; `area` is the view without its scroll bar.
void paint(juce::Graphics& g, const PlaylistEntry& entry, juce::Rectangle<float> area,
           const std::function<float(double)>& timeToX);

// Changes whenever a point drawn here changes, so that the view repaints only then.
juce::uint64 fingerprint(const PlaylistEntry& entry);
} // namespace WaveformCueMarks
