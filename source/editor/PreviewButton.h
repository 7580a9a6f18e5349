#pragma once

#include "engine/PreviewState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class PlaylistEntry;
class ReelboxProcessor;

// PREVIEW on the transport panel: a click plays the row the panel shows (the selected one) on the
// preview output, from where its last preview was or its cue, and a second click stops it; lit
// while a preview plays. In MIDI learn mode it arms PREVIEW's binding. A right-click chooses the
// preview's volume. When the host gave the plug-in no preview output it says so, and what to do.
//
// Threads: message thread only; it writes the engine's PreviewState atomics.
class PreviewButton : public juce::TextButton
{
public:
    // `shownEntry` gives the row the panel shows (null: none).
    PreviewButton(ReelboxProcessor& processor, std::function<const PlaylistEntry*()> shownEntry);

    // The volumes the menu offers, in dB.
    static const std::vector<float>& volumeChoices();
    // The menu for the preview as it stands; its item ids are understood by applyMenuChoice (0 and
    // unknown ids change nothing).
    static juce::PopupMenu createMenu(const PreviewState& preview);
    static void applyMenuChoice(int itemId, PreviewState& preview);
    // The tooltip: what the button does, or why nothing can be heard (no output, or a file the
    // preview could not read).
    static juce::String tooltipFor(bool outputConnected, bool standalone, bool failed);

    // Re-reads the preview (the editor's timer).
    void refresh();
    void clicked(const juce::ModifierKeys& modifiers) override;

private:
    ReelboxProcessor& processor;
    std::function<const PlaylistEntry*()> shownEntry;
};
