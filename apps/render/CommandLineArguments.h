#pragma once

#include <juce_core/juce_core.h>

// The command line read one argument at a time, with the values that follow an option taken as
// they come. The texts are UTF-8; bytes that are not become the escapes of NativePath, so that a
// file named in another encoding is still that file.
class CommandLineArguments
{
public:
    CommandLineArguments(int argc, const char* const* argv);

    // Moves to the next argument (the first call to argv[1]); false past the last.
    bool next();
    const juce::String& current() const { return arg; }

    // The argument after the current one, which it then becomes; false when there is none.
    bool takeValue(juce::String& value);
    // A number in [low, high] after the current option, into `target`; given `wholeUnit` (the
    // unit's name for the message), a whole one. Returns the error (one line) when there is none
    // or it is not such a number, leaving `target` as it was. The whole value must be a number
    // (StrictNumber): "1-2" is refused, not read as 1.
    juce::String takeNumber(double& target, double low, double high, const char* wholeUnit = nullptr);

private:
    const int argc;
    const char* const* argv;
    int index = 0;
    juce::String arg;
};
