#include "render/CommandLineArguments.h"

namespace
{
bool parseNumber(const juce::String& text, double& value)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || !trimmed.containsOnly("0123456789.-+eE"))
        return false;
    value = trimmed.getDoubleValue();
    return std::isfinite(value);
}

juce::String checkRange(const juce::String& option, double value, double low, double high)
{
    if (value < low || value > high)
        return option + " must be between " + juce::String(low) + " and " + juce::String(high) + ", got " +
               juce::String(value);
    return {};
}
} // namespace

CommandLineArguments::CommandLineArguments(int argumentCount, const char* const* arguments)
    : argc(argumentCount)
    , argv(arguments)
{
}

bool CommandLineArguments::next()
{
    if (++index >= argc)
        return false;
    arg = juce::String(juce::CharPointer_UTF8(argv[index]));
    return true;
}

bool CommandLineArguments::takeValue(juce::String& value)
{
    if (index + 1 >= argc)
        return false;
    value = juce::String(juce::CharPointer_UTF8(argv[++index]));
    return true;
}

juce::String CommandLineArguments::takeNumber(double& target, double low, double high)
{
    juce::String text;
    if (!takeValue(text))
        return arg + " needs a value";
    double value = 0.0;
    if (!parseNumber(text, value))
        return arg + " needs a number, got \"" + text + "\"";
    if (auto error = checkRange(arg, value, low, high); error.isNotEmpty())
        return error;
    target = value;
    return {};
}
