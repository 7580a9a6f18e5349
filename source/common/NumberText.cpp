#include "common/NumberText.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <locale>
#include <sstream>

juce::String NumberText::format(double value)
{
    // std::ostringstream imbued with the classic locale is independent of setlocale(), unlike
    // snprintf, whose decimal point follows the process locale.
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream.precision(20);
    stream << value; // default float field = %g semantics, which drops trailing zeros
    return juce::String(stream.str());
}

namespace
{
// JUCE's text-to-number conversion adds up the exponent's digits in an int without a bound: a long
// exponent overflows (undefined behaviour; in practice it wraps, so "1e4294967297" reads as 10).
// Any exponent of more than four significant digits is far beyond a double's range in either
// direction, so it is shortened to 99999 (or -99999) before JUCE reads it, which gives the same
// result as the exact value would: an infinity or a zero.
juce::String withBoundedExponent(const juce::String& text)
{
    auto p = text.getCharPointer();
    while (p.isWhitespace())
        ++p;
    if (*p == '-' || *p == '+')
        ++p;
    while (p.isDigit() || *p == '.')
        ++p;
    if (*p != 'e' && *p != 'E')
        return text;

    auto digits = p + 1;
    if (*digits == '-' || *digits == '+')
        ++digits;
    while (*digits == '0')
        ++digits;
    auto end = digits;
    int numDigits = 0;
    while (end.isDigit())
    {
        ++end;
        ++numDigits;
    }
    if (numDigits <= 4)
        return text;

    return juce::String(text.getCharPointer(), digits) + "99999";
}
} // namespace

double NumberText::parse(const juce::String& text)
{
    const auto value = withBoundedExponent(text).getDoubleValue();
    return std::isfinite(value) ? value : 0.0;
}

float NumberText::parseFloat(const juce::String& text)
{
    const auto value = (float)parse(text);
    return std::isfinite(value) ? value : 0.0f;
}

int NumberText::parseInt(const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';
    if (negative)
        ++p;

    juce::int64 value = 0;
    for (; p.isDigit(); ++p)
        value = juce::jmin(value * 10 + (*p - '0'), (juce::int64)std::numeric_limits<int>::max() + 1);

    return (int)juce::jlimit((juce::int64)std::numeric_limits<int>::min(),
                             (juce::int64)std::numeric_limits<int>::max(), negative ? -value : value);
}
