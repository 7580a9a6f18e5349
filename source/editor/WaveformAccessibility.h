#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ReelboxProcessor;
class WaveformView;

// What a screen reader finds of the waveform view: a slider named "Waveform" whose value is the play
// position of the track shown (the preview's place while the preview plays it, as the view draws),
// read as "title, position 1:05 of 3:20, cue 0:02, loop 1:00 to 1:30"; setting the value moves the
// position, as a click on the view does. Without a track, or with one that cannot be shown, the value
// reads what the view says instead and cannot be set.
//
// Threads: message thread only (the framework asks from there).
class WaveformAccessibility : public juce::AccessibilityHandler
{
public:
    WaveformAccessibility(WaveformView& view, ReelboxProcessor& processor);

    // The points of a track as spoken.
    struct Points
    {
        juce::String title;
        float position = 0.0f;
        float length = 0.0f;
        float cue = 0.0f;
        float loopStart = 0.0f;
        float loopEnd = 0.0f;
    };
    static juce::String describe(const Points& points);
    // "m:ss" of a time, the seconds truncated (hours are not split off); a time a second or more before
    // 0 keeps its sign.
    static juce::String formatTime(float seconds);

    juce::String getTitle() const override { return "Waveform"; }
    juce::String getHelp() const override;
};
