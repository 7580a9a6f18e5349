#pragma once

#include <juce_core/juce_core.h>

// Rendering progress on standard error: a bar redrawn in place on a terminal, a plain line every
// ten percent otherwise (logs, CI).
class ProgressDisplay
{
public:
    ProgressDisplay();

    void start(double expectedSeconds);
    void update(double renderedSeconds, int trackNumber, int numTracks);
    void finish(double renderedSeconds);

private:
    bool terminal;
    double expected = 0.0;
    int lastDecile = -1;
    juce::uint32 lastDrawMs = 0;
};
