#pragma once

#include <juce_core/juce_core.h>

#include <array>

// A track the loader keeps ready: open at the host's rate, with a pad decoded at every position the
// engine may jump to on it (its cue, point A, the file's start, and the current track's hot cues).
struct WantedTrack
{
    // Cue, A, start, eight hot cues, and one to spare.
    static constexpr int maxPads = 12;

    juce::uint64 entryId = 0;
    juce::String path;
    std::array<float, maxPads> padSeconds{};
    int numPads = 0;

    void addPad(float seconds)
    {
        if (numPads < maxPads)
            padSeconds[(size_t)numPads++] = seconds;
    }
};
