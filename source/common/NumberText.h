#pragma once

#include <juce_core/juce_core.h>

// Every number in our XML files (state chunk, data.xml) goes through these two functions, so the
// text is the same whatever locale the host process runs in.
struct NumberText
{
    // Decimal text with 20 significant digits in the %g form of the classic C locale, trailing
    // zeros dropped: 1 -> "1", 0.5 -> "0.5", 0.3f -> "0.30000001192092895508".
    static juce::String format(double value);

    // JUCE's String::getDoubleValue rules (leading blanks skipped, stops at the first character
    // that cannot continue the number, no number gives 0), except that a result that is not
    // finite ("nan", "inf", overflow) reads as 0.
    static double parse(const juce::String& text);

    // parse() for a value kept as a float (times, parameters): a number beyond the float range reads
    // as 0 as well, instead of becoming an infinity that never compares as reached.
    static float parseFloat(const juce::String& text);

    // JUCE's String::getIntValue rules (leading blanks skipped, an optional minus, the digits that
    // follow; none gives 0), except that a number beyond the int range saturates instead of
    // wrapping around (JUCE's "-2147483648" even negates INT_MIN, which is undefined).
    static int parseInt(const juce::String& text);
};
