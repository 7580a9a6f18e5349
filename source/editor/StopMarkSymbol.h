#pragma once

#include <juce_graphics/juce_graphics.h>

// How a stop mark ("stop after this track") looks wherever it is shown: a filled square, the sign
// of stop, in one colour of its own. The playlist table draws it in the row's first column; the
// waveform view draws a bar at the track's end carrying the square at its top.
//
// Threads: message thread (drawing).
namespace StopMarkSymbol
{
// A red that none of the table's or the waveform's other marks use (the play marker is orange, the
// position line pure red, the cue white, the fades yellow).
constexpr juce::uint32 colourArgb = 0xffff3355;
// The side of the square in a table row, at most; a low row gets a smaller one.
constexpr int rowSquareSide = 8;
// The waveform's bar and the square on it.
constexpr float barWidth = 3.0f;
constexpr float barSquareSide = 9.0f;

// Draws the square from `left`, centred in a row of `height`; returns where the text may start.
int paintInRow(juce::Graphics& g, int left, int height);
// Draws the bar ending at `endX` (the track's end), over the height of `area`, with the square
// hanging left of it at the top, inside the track.
void paintAtTrackEnd(juce::Graphics& g, float endX, juce::Rectangle<float> area);
} // namespace StopMarkSymbol
