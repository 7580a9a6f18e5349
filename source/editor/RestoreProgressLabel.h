#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// "Checking files: 40 of 150" in the editor's top bar while a restored list's files are checked
// (see StateRestoreJob), once that takes longer than a moment: a quick restore shows nothing.
//
// Threads: message thread only.
class RestoreProgressLabel : public juce::Label
{
public:
    static constexpr double momentMs = 500.0;

    RestoreProgressLabel();

    // The restore's progress now (files read, out of how many) on a steady clock in milliseconds;
    // the editor's timer calls it.
    void look(int numRead, int numToRead, double nowMs);

    // The text for a restore that has been checking for sinceStartMs; empty when none is checking
    // or it has not taken a moment yet.
    static juce::String textFor(int numRead, int numToRead, double sinceStartMs);

private:
    // When the checking now shown began (steady clock); negative while none is going on.
    double startedMs = -1.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RestoreProgressLabel)
};
