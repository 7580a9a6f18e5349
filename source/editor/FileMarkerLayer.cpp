/*
 * Paints each marker as a full-height line and, where the gap to the next marker leaves room, its
 * label clipped to that gap. It walks the sorted markers from left to right and stops at the first
 * one past the area's right edge.
 */
#include "editor/FileMarkerLayer.h"

namespace
{
constexpr float labelGap = 3.0f;
} // namespace

void FileMarkerLayer::paint(juce::Graphics& g, const FileMarkers& markers, float sampleRate,
                            juce::Rectangle<float> area, const std::function<float(double)>& timeToX)
{
    // The negated test also rejects a NaN rate, as well as zero and negative rates.
    if (markers.empty() || !(sampleRate > 0.0f))
        return;

    const juce::Colour colour(colourArgb);
    g.setColour(colour);
    g.setFont(fontHeight);
    const auto xOf = [&](size_t i) { return timeToX((double)markers[i].frame / (double)sampleRate); };

    for (size_t i = 0; i < markers.size(); ++i)
    {
        const auto x = xOf(i);
        // Markers are sorted: the rest lie further right.
        if (x > area.getRight())
            break;
        const auto nextX = i + 1 < markers.size() ? xOf(i + 1) : area.getRight();
        // A marker whose next marker still lies left of the area is off screen along with its
        // label; the last marker is always drawn, since its label runs to the area's right edge.
        if (nextX < area.getX() && i + 1 < markers.size())
            continue;
        if (x >= area.getX() - lineWidth)
            g.fillRect(juce::Rectangle<float>(x, area.getY(), lineWidth, area.getHeight()));

        const auto labelLeft = x + labelGap;
        // The label gets the gap to the next line less both gaps, capped at 160; lines at 100 and
        // 150 leave 150 - 103 - 3 = 44 px, and below the font height of 11 no label is drawn.
        const auto labelWidth = juce::jmin((float)maxLabelWidth, nextX - labelLeft - labelGap);
        if (markers[i].label.isEmpty() || labelWidth < fontHeight)
            continue;
        // A dark backing keeps the name readable over the waveform's light blue.
        const auto textWidth = g.getCurrentFont().getStringWidthFloat(markers[i].label);
        const juce::Rectangle<float> box(labelLeft, area.getY() + 2.0f, labelWidth, fontHeight + 2.0f);
        g.setColour(juce::Colours::black.withAlpha((juce::uint8)0x99));
        // The backing is only as wide as the text plus 2, never wider than the label box, widened
        // by one pixel on each side.
        g.fillRect(box.withWidth(juce::jmin(labelWidth, textWidth + 2.0f)).expanded(1.0f, 0.0f));
        g.setColour(colour);
        g.drawText(markers[i].label, box, juce::Justification::centredLeft, true);
    }
}
