/*
 * Words a count of non-number samples as a warning, singular for exactly one, and empty for zero
 * or a negative count.
 */
#include "render/NonNumberWarning.h"

juce::String NonNumberWarning::text(juce::int64 samples)
{
    if (samples <= 0)
        return {};
    return (samples == 1 ? juce::String("1 sample was not a number")
                         : juce::String(samples) + " samples were not numbers") +
           " (NaN or infinity) and played as silence";
}
