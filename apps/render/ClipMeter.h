#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Samples beyond full scale: clipped in a 16- or 24-bit file, and by most players in a float one.
// The renderer measures every block it writes and warns once at the end.
class ClipMeter
{
public:
    void measure(const juce::AudioBuffer<float>& buffer, int numSamples);

    // Empty when nothing clipped.
    juce::String warning(double gainDb) const;

private:
    juce::int64 clipped = 0;
    float peak = 0.0f;
};
