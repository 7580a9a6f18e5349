#pragma once

#include "editor/CheckedEntryPointer.h"
#include "media/FileMarker.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PlaylistEntry;
class ReelboxProcessor;

// The waveform view's right-click menu, which sets an entry's cue and loop points and its fades at
// the clicked time, sets and clears its hot cues, segue and intro end (CuePointMenuItems), toggles its
// stop mark ("Stop after this track", ticked while set) and moves the play position to one of the
// markers its file carries (FileMarkerMenu). An object is one open menu's callback: it runs when the
// menu closes, possibly long after it opened (JUCE 7 shows menus asynchronously), so the view, the
// entry or both may be gone by then, and it then does nothing.
//
// Threads: message thread only.
class WaveformPointMenu : public juce::ModalComponentManager::Callback
{
public:
    // The ids of the menu's items.
    enum Item
    {
        cueItem = 1,
        loopStartItem = 2,
        loopEndItem = 3,
        // The fade-in runs from the cue to the clicked time, the fade-out from it to the end.
        fadeInItem = 4,
        fadeOutItem = 5,
        // Toggled through StopMarkCommand, as the table's menu and the S key do.
        stopMarkItem = 6
    };

    // `view` is the waveform view that showed `target` when the menu opened at `clickedTime`.
    WaveformPointMenu(juce::Component& view, ReelboxProcessor& processor, const CheckedEntryPointer& target,
                      float clickedTime);

    // The menu for an entry with or without its stop mark; `points` (null: none set) is the entry
    // whose hot cues, segue and intro end the menu offers to clear (CuePointMenuItems), with the
    // markers of its file (of the given rate).
    static juce::PopupMenu createMenu(bool stopMarked, const PlaylistEntry* points = nullptr,
                                      const FileMarkers& fileMarkers = {}, float sampleRate = 0.0f);
    // Shows the menu; the callback is the menu's until it closes.
    static void open(juce::PopupMenu menu, std::unique_ptr<juce::ModalComponentManager::Callback> callback);

    // What a point choice does to an entry (the stop mark is not a point: nothing). B is never put at or
    // before A: it goes one second after. A fade ending before it starts (a fade-in clicked before the cue, a
    // fade-out after the end) is removed.
    static void applyChoice(PlaylistEntry& target, int itemId, float time);

    void modalStateFinished(int result) override;

private:
    juce::Component::SafePointer<juce::Component> view;
    ReelboxProcessor& processor;
    CheckedEntryPointer entry;
    float time;
};
