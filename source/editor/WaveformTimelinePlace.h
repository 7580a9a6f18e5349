#pragma once

#include "editor/TimelineStarts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// In timeline mode, where on the host's timeline the track the waveform shows is heard, written in
// the waveform's top right corner ("TIMELINE 1:05.0 - 1:08.2"); hidden in the other modes. Clicks
// go through it to the waveform.
//
// Threads: message thread only.
class WaveformTimelinePlace : public juce::Component
{
public:
    WaveformTimelinePlace();

    // Nothing hides it.
    void show(std::optional<TimelineStarts::Span> span);
    static juce::String textFor(const TimelineStarts::Span& span);
    const juce::String& getText() const { return text; }

    void paint(juce::Graphics& g) override;
    void parentSizeChanged() override;

private:
    void place();

    juce::String text;
};
