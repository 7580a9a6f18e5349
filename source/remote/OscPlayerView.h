#pragma once

#include <juce_core/juce_core.h>

class ReelboxEngine;

// What a subscriber is told about the player, as the message thread sees it at one moment.
//
// Threads: a plain value; `of` on the message thread (it reads the playlist).
struct OscPlayerView
{
    // The current row, 1 = the first; 0 when no track is current.
    int row = 0;
    juce::String title;
    bool playing = false;
    bool looping = false;
    // Seconds played of the current track, and seconds left in it.
    float position = 0.0f;
    float left = 0.0f;

    static OscPlayerView of(ReelboxEngine& engine);
};
