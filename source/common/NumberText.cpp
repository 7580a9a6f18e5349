#include "common/NumberText.h"

#include <cmath>
#include <cstdio>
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

double NumberText::parse(const juce::String& text)
{
    const auto value = text.getDoubleValue();
    return std::isfinite(value) ? value : 0.0;
}
