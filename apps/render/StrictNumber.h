#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// A number as the user typed it on the command line, all of it: an optional sign, digits with an
// optional decimal point, an optional exponent, and nothing else around it but blanks. JUCE's
// String::getDoubleValue stops at the first character it cannot use, so "1-2" would be 1 and "-"
// would be 0; such text is no number here.
//
// Threads: any; pure functions.
struct StrictNumber
{
    // Nothing when the text is not such a number or its value is not finite.
    static std::optional<double> parse(const juce::String& text);
};
