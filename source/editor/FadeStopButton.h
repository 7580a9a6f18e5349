#pragma once

#include "engine/ShowSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class ReelboxProcessor;

// FADE on the transport panel: a click fades the playing track out and stops with the next track
// cued (a second click during the fade stops at once); in MIDI learn mode it arms FADE's binding.
// A right-click opens the show settings: the fade's length and the window in which a second GO is
// ignored. Both live in the engine's ShowSettings and travel with the project.
//
// Threads: message thread only; it writes the ShowSettings atomics.
class FadeStopButton : public juce::TextButton
{
public:
    explicit FadeStopButton(ReelboxProcessor& processor);

    // The choices the settings menu offers, in seconds and milliseconds.
    static const std::vector<float>& fadeLengthChoices();
    static const std::vector<float>& goWindowChoices();
    // The menu as it stands for the settings, ticked where they are; its item ids are understood by
    // applyMenuChoice (0 and unknown ids change nothing).
    static juce::PopupMenu createMenu(const ShowSettings& show);
    static void applyMenuChoice(int itemId, ShowSettings& show);

    void clicked(const juce::ModifierKeys& modifiers) override;

private:
    ReelboxProcessor& processor;
};
