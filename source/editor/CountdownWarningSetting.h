#pragma once

#include <juce_core/juce_core.h>

class ConfigFile;

// The countdown's warning time in the editor's ".config": the attribute "CountdownWarningSeconds",
// whole seconds from 0 (no warning) to an hour. A config without it (written before the countdown
// existed) or with a value that is no such number gives the default.
//
// Threads: message thread only (the config file is the editor's).
struct CountdownWarningSetting
{
    static constexpr int defaultSeconds = 10;
    static constexpr int longestSeconds = 3600;
    static constexpr const char* attributeName = "CountdownWarningSeconds";

    static int parse(const juce::String& text);
    static int read(const ConfigFile& config);
    static void write(ConfigFile& config, int seconds);
};
