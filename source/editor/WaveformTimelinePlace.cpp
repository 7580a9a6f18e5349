/*
 * Shows a span's start and end in a small box at the parent's top right, hidden when no span is
 * given, with clicks passing through to what lies beneath. show rebuilds the text and, only when
 * it changes, resizes, places and repaints the box; parentSizeChanged places it again so it stays
 * at the right edge.
 */
#include "editor/WaveformTimelinePlace.h"

namespace
{
constexpr float fontHeight = 12.0f;
constexpr int margin = 4;
} // namespace

WaveformTimelinePlace::WaveformTimelinePlace()
{
    setInterceptsMouseClicks(false, false);
    setVisible(false);
}

juce::String WaveformTimelinePlace::textFor(const TimelineStarts::Span& span)
{
    return "TIMELINE " + TimelineStarts::format(span.start) + " - " + TimelineStarts::format(span.end);
}

void WaveformTimelinePlace::show(std::optional<TimelineStarts::Span> span)
{
    const auto newText = span.has_value() ? textFor(*span) : juce::String();
    // An unchanged span returns here, so repeated calls cost no layout or repaint.
    if (newText == text)
        return;
    text = newText;
    setVisible(text.isNotEmpty());
    place();
    repaint();
}

void WaveformTimelinePlace::place()
{
    const auto* parent = getParentComponent();
    if (parent == nullptr)
        return;
    const auto width = juce::roundToInt(juce::Font(fontHeight).getStringWidthFloat(text)) + 2 * margin;
    // For text measuring 100 px, the box is 108 by 20 px, with its left edge 112 px from the
    // parent's right edge.
    setBounds(parent->getWidth() - width - margin, margin, width, (int)fontHeight + 2 * margin);
}

void WaveformTimelinePlace::parentSizeChanged()
{
    place();
}

void WaveformTimelinePlace::paint(juce::Graphics& g)
{
    // Readable over any part of the waveform: the panel's colour under the text.
    g.setColour(findColour(juce::ResizableWindow::backgroundColourId).withAlpha(0.85f));
    g.fillRoundedRectangle(getLocalBounds().toFloat(), 3.0f);
    g.setColour(findColour(juce::Label::textColourId));
    g.setFont(fontHeight);
    g.drawText(text, getLocalBounds(), juce::Justification::centred, false);
}
