/*
 * Walks argv with one cursor: next moves it to each argument in turn, takeValue consumes the
 * following argument as the current option's value, and takeNumber builds on takeValue to read and
 * check a number. Every argument goes through NativePath before it is held, and each error comes
 * back as one line naming the option.
 */
#include "render/CommandLineArguments.h"

#include "common/NativePath.h"
#include "render/StrictNumber.h"

#include <cstring>

namespace
{
// Arguments are a file's name as often as not, and a name need not be valid UTF-8.
juce::String argumentText(const char* argument)
{
    return NativePath::fromNative(argument, std::strlen(argument));
}

// Empty when in range; both bounds are inclusive, e.g. 5 in [0, 4] gives "--x must be between 0
// and 4, got 5".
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
    // The index starts at 0, so the first call reads argv[1].
    if (++index >= argc)
        return false;
    arg = argumentText(argv[index]);
    return true;
}

bool CommandLineArguments::takeValue(juce::String& value)
{
    if (index + 1 >= argc)
        return false;
    // The value is consumed whatever it turns out to be, so next never rereads it as an option.
    value = argumentText(argv[++index]);
    return true;
}

juce::String CommandLineArguments::takeNumber(double& target, double low, double high, const char* wholeUnit)
{
    juce::String text;
    if (!takeValue(text))
        return arg + " needs a value";
    const auto value = StrictNumber::parse(text);
    if (!value.has_value())
        return arg + " needs a number, got \"" + text + "\"";
    if (auto error = checkRange(arg, *value, low, high); error.isNotEmpty())
        return error;
    // Checked last, after presence, the number's form and its range: 2.5 with a unit is refused,
    // while 2.0 passes.
    if (wholeUnit != nullptr && *value != std::floor(*value))
        return arg + " must be a whole number of " + wholeUnit + ", got " + text.trim();
    target = *value;
    return {};
}
