/*
 * Converts resampling qualities to and from their stored names, matching names without regard to
 * case.
 */
#include "streaming/ResamplingQuality.h"

juce::String toText(ResamplingQuality quality)
{
    switch (quality)
    {
        case ResamplingQuality::standard:
            return "standard";
        case ResamplingQuality::high:
            return "high";
        case ResamplingQuality::veryHigh:
            return "very-high";
    }
    // Reached only by a value outside the three enumerators.
    return "standard";
}

std::optional<ResamplingQuality> resamplingQualityFromText(const juce::String& text)
{
    for (auto quality : {ResamplingQuality::standard, ResamplingQuality::high, ResamplingQuality::veryHigh})
        if (text.trim().equalsIgnoreCase(toText(quality)))
            return quality;
    return std::nullopt;
}
