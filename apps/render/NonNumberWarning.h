#pragma once

#include <juce_core/juce_core.h>

// Puts into words how many of a file's samples were not numbers (NaN, infinity): the loader played
// them as silence, and the user should know that the file is damaged there.
struct NonNumberWarning
{
    // Empty for none.
    static juce::String text(juce::int64 samples);
};
