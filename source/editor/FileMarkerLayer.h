#pragma once

#include "media/FileMarker.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// How the waveform view draws the markers a file carries: a thin line at each one's time, its name
// in small text on a dark backing beside the line's top, cut where the next marker's line begins.
// Their colour is theirs alone, apart from the play position, the cue, the A-B loop and the fades.
//
// Threads: message thread (it paints).
namespace FileMarkerLayer
{
constexpr juce::uint32 colourArgb = 0xff3ddc84;
constexpr float lineWidth = 1.0f;
constexpr float fontHeight = 11.0f;
// The most pixels a name takes, however far the next marker is.
constexpr int maxLabelWidth = 160;

// Paints the markers of a file of the given rate into `area`; `timeToX` places a time in seconds.
void paint(juce::Graphics& g, const FileMarkers& markers, float sampleRate, juce::Rectangle<float> area,
           const std::function<float(double)>& timeToX);
} // namespace FileMarkerLayer
