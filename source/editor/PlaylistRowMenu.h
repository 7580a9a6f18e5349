#pragma once

#include "editor/CheckedEntryPointer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PlaylistEntry;
class ReelboxProcessor;

// The playlist table's right-click menu on a row: "Stop after this track", ticked while the row's
// entry has its stop mark. An object is one open menu's callback: it runs when the menu closes,
// possibly long after it opened (JUCE 7 shows menus asynchronously), so the table, the entry or both
// may be gone by then, and it then does nothing.
//
// Threads: message thread only.
class PlaylistRowMenu : public juce::ModalComponentManager::Callback
{
public:
    enum Item
    {
        stopMarkItem = 1
    };

    // `table` is the component the menu opened over, `target` the entry of the clicked row.
    PlaylistRowMenu(juce::Component& table, ReelboxProcessor& processor, PlaylistEntry* target);

    // The menu for an entry with or without its stop mark.
    static juce::PopupMenu createMenu(bool stopMarked);
    // Shows the menu for the callback's entry; the callback is the menu's until it closes.
    static void open(std::unique_ptr<PlaylistRowMenu> callback);

    void modalStateFinished(int result) override;

private:
    juce::Component::SafePointer<juce::Component> table;
    ReelboxProcessor& processor;
    CheckedEntryPointer entry;
};
