#pragma once

#include <juce_core/juce_core.h>

// Rendering progress on standard error (and the steps before it): a bar redrawn in place on a terminal, a
// plain line every ten percent otherwise (logs, CI).
class ProgressDisplay
{
public:
    ProgressDisplay();

    // A step before the render that may take a while (reading the inputs, measuring loudness), so
    // that a long wait is not silent; one line.
    void phase(const juce::String& text);
    void start(double expectedSeconds);
    void update(double renderedSeconds, int trackNumber, int numTracks);
    void finish(double renderedSeconds);

private:
    bool terminal;
    double expected = 0.0;
    int lastDecile = -1;
    juce::uint32 lastDrawMs = 0;
};
