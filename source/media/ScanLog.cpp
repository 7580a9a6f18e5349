/*
 * Sends a line to the installed juce::Logger, or to debugger output while none is installed.
 */
#include "media/ScanLog.h"

void ScanLog::write(const juce::String& line)
{
    if (juce::Logger::getCurrentLogger() != nullptr)
        juce::Logger::writeToLog(line);
    else
        juce::Logger::outputDebugString(line);
}
