/*
 * Accepts text as a number only when, after trimming, all of it is an optional sign, digits with
 * an optional point, and an optional exponent with its own digits. Only then is it converted with
 * getDoubleValue, and a value that is not finite is refused.
 */
#include "render/StrictNumber.h"

#include <cmath>

namespace
{
bool isDigit(juce::juce_wchar c)
{
    return c >= '0' && c <= '9';
}

// Moves past a run of digits; returns how many there were.
int skipDigits(juce::String::CharPointerType& p)
{
    int count = 0;
    for (; isDigit(*p); ++p)
        ++count;
    return count;
}

void skipSign(juce::String::CharPointerType& p)
{
    if (*p == '+' || *p == '-')
        ++p;
}
} // namespace

std::optional<double> StrictNumber::parse(const juce::String& text)
{
    const auto trimmed = text.trim();
    auto p = trimmed.getCharPointer();
    skipSign(p);
    auto digits = skipDigits(p);
    if (*p == '.')
    {
        ++p;
        digits += skipDigits(p);
    }
    // At least one digit is needed on either side of the point: ".5" and "5." pass, while "." and
    // "-" do not.
    if (digits == 0)
        return std::nullopt;
    if (*p == 'e' || *p == 'E')
    {
        ++p;
        skipSign(p);
        if (skipDigits(p) == 0)
            return std::nullopt;
    }
    // Anything left over, such as "12abc" or "1e5x", refuses the whole text.
    if (!p.isEmpty())
        return std::nullopt;

    const auto value = trimmed.getDoubleValue();
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}
