/*
 * Draws an entry's fades over the waveform and fingerprints them. paint clamps the length, cue and
 * fade times to the track, maps them to x through timeToX, and hands each fade to paintFade, which
 * traces the equal-power gain as a yellow line and shades the part above it. fingerprint packs
 * both fade times so the view can tell when a repaint is due.
 */
#include "editor/WaveformFades.h"

#include "common/EqualPowerCurve.h"
#include "engine/PlaylistEntry.h"

#include <cstring>

namespace WaveformFades
{
namespace
{
// The gain from `x0` to `x1`, rising or falling, as a curve and the shade above it.
void paintFade(juce::Graphics& g, juce::Rectangle<float> area, float x0, float x1, bool rising)
{
    // The negated comparison also rejects NaN positions, as well as empty, reversed and fully
    // offscreen spans.
    if (!(x1 > x0) || x1 < 0.0f || x0 > area.getRight())
        return;
    juce::Path curve, shade;
    shade.startNewSubPath(x0, area.getY());
    // About one segment per pixel, between 2 and 512: a 100-pixel fade is drawn with 100 segments.
    const auto steps = juce::jlimit(2, 512, (int)(x1 - x0));
    for (int i = 0; i <= steps; ++i)
    {
        const auto progress = (double)i / steps;
        const auto gain = rising ? EqualPowerCurve::rising(progress) : EqualPowerCurve::falling(progress);
        // Gain 1 lies at the top of the area and gain 0 at the bottom.
        const juce::Point<float> point(x0 + (x1 - x0) * (float)progress,
                                       area.getBottom() - area.getHeight() * gain);
        if (i == 0)
            curve.startNewSubPath(point);
        else
            curve.lineTo(point);
        shade.lineTo(point);
    }
    // Closing back up at the top edge makes the shade cover only what lies above the curve.
    shade.lineTo(x1, area.getY());
    shade.closeSubPath();
    g.setColour(juce::Colours::black.withAlpha((juce::uint8)0x7F));
    g.fillPath(shade);
    g.setColour(juce::Colours::yellow);
    g.strokePath(curve, juce::PathStrokeType(1.5f));
}
} // namespace

void paint(juce::Graphics& g, const PlaylistEntry& entry, juce::Rectangle<float> area,
           const std::function<float(double)>& timeToX)
{
    const auto length = (double)juce::jmax(0.0f, entry.getLength());
    // A stored cue may hold any float: the fade-in starts where playing from it starts.
    const auto storedCue = entry.getCue();
    // A negative or NaN cue starts the fade-in at 0, since the comparison is false for NaN.
    const auto cue = storedCue > 0.0f ? juce::jmin((double)storedCue, length) : 0.0;
    const auto fadeIn = juce::jlimit(0.0, length, (double)entry.getFadeIn());
    const auto fadeOut = juce::jlimit(0.0, length, (double)entry.getFadeOut());

    if (fadeIn > 0.0)
        paintFade(g, area, timeToX(cue), timeToX(juce::jmin(length, cue + fadeIn)), true);
    if (fadeOut > 0.0)
        paintFade(g, area, timeToX(length - fadeOut), timeToX(length), false);
}

juce::uint64 fingerprint(const PlaylistEntry& entry)
{
    const auto bitsOf = [](float seconds)
    {
        juce::uint32 bits = 0;
        std::memcpy(&bits, &seconds, sizeof bits);
        return (juce::uint64)bits;
    };
    // The fade-in's bits fill the upper 32 bits and the fade-out's the lower, so each fade's
    // change alters the result.
    return bitsOf(entry.getFadeIn()) << 32 | bitsOf(entry.getFadeOut());
}
} // namespace WaveformFades
