#pragma once

#include <juce_core/juce_core.h>

// The directory scan's one line of diagnostics per listed item ("Added " + file name).
//
// On Linux and macOS, juce::Logger::outputDebugString writes straight to the platform's debugger
// output (stderr on Linux) and never reaches the current juce::Logger. So the lines go through
// here: while a program has installed a juce::Logger (juce::Logger::setCurrentLogger), it receives
// them; otherwise they go to the debugger output as before.
//
// Threads: any. The installed logger is called on the scanning thread, so it must be thread-safe
// (juce::FileLogger is).
struct ScanLog
{
    static void write(const juce::String& line);
};
