#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class ReplayProcessor;

// The plug-in's window, opened at the processor's uiWidth x uiHeight.
class ReplayProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit ReplayProcessorEditor(ReplayProcessor& owner);
    ~ReplayProcessorEditor() override;

    void paint(juce::Graphics& g) override;

private:
    ReplayProcessor& replayProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ReplayProcessorEditor)
};
