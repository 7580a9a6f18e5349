#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// How a track whose rate differs from the host's is converted. Standard is the original linear
// interpolator (kept bit for bit for old projects); High and Very high are libsoxr's HQ and VHQ.
enum class ResamplingQuality
{
    standard,
    high,
    veryHigh
};

// The names used in the state chunk and on the renderer's command line.
juce::String toText(ResamplingQuality quality);
// Case-insensitive; nothing for an unknown name.
std::optional<ResamplingQuality> resamplingQualityFromText(const juce::String& text);
