#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// A host parameter that stores exactly what the host sends: no clamping, no snapping, and text with
// two decimals. JUCE's ranged parameter classes would clamp the state chunk's delay="3" to 1.
class HostParameter : public juce::AudioProcessorParameter
{
public:
    // The value lives in `storage` (the engine's, for a parameter it reads), which must outlive the
    // parameter; it is set to the initial value.
    HostParameter(const juce::String& parameterName, float initialValue, std::atomic<float>& storage);

    float getValue() const override { return value.load(std::memory_order_relaxed); }
    void setValue(float newValue) override { value.store(newValue, std::memory_order_relaxed); }
    float getDefaultValue() const override { return defaultValue; }
    juce::String getName(int maximumStringLength) const override;
    juce::String getLabel() const override { return {}; }
    juce::String getText(float normalisedValue, int maximumStringLength) const override;
    float getValueForText(const juce::String& text) const override;
    bool isAutomatable() const override { return true; }

private:
    const juce::String name;
    const float defaultValue;
    // Written by whichever thread the host uses for parameters and state, read by the audio thread.
    std::atomic<float>& value;
};
