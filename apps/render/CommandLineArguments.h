#pragma once

#include <juce_core/juce_core.h>

// The command line read one argument at a time, with the values that follow an option taken as
// they come. The texts are UTF-8.
class CommandLineArguments
{
public:
    CommandLineArguments(int argc, const char* const* argv);

    // Moves to the next argument (the first call to argv[1]); false past the last.
    bool next();
    const juce::String& current() const { return arg; }

    // The argument after the current one, which it then becomes; false when there is none.
    bool takeValue(juce::String& value);
    // A number in [low, high] after the current option, into `target`. Returns the error (one
    // line) when there is none or it is not such a number, leaving `target` as it was.
    juce::String takeNumber(double& target, double low, double high);

private:
    const int argc;
    const char* const* argv;
    int index = 0;
    juce::String arg;
};
