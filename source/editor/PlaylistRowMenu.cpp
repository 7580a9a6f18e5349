/*
 * Builds the row's one-item popup menu and acts on its answer. open hands the owned callback to
 * the asynchronous menu, which keeps it until the menu closes. modalStateFinished then toggles the
 * entry's stop mark and repaints the table, but only if both the table and the entry still exist.
 */
#include "editor/PlaylistRowMenu.h"

#include "editor/StopMarkCommand.h"
#include "engine/TransportActions.h"
#include "plugin/ReelboxProcessor.h"

PlaylistRowMenu::PlaylistRowMenu(juce::Component& owner, ReelboxProcessor& processorToUse,
                                 PlaylistEntry* target)
    : table(&owner)
    , processor(processorToUse)
    , entry(processorToUse)
{
    entry.reset(target);
}

juce::PopupMenu PlaylistRowMenu::createMenu(bool stopMarked)
{
    juce::PopupMenu menu;
    menu.addItem(stopMarkItem, TransportActions::of(ToggleStopMark).label, true, stopMarked);
    return menu;
}

void PlaylistRowMenu::open(std::unique_ptr<PlaylistRowMenu> callback)
{
    auto* target = callback->entry.get();
    if (target == nullptr)
        return;
    // release() passes ownership to the menu; the early return above lets the unique_ptr delete a
    // callback whose entry is already gone, so no menu opens.
    createMenu(target->hasStopMark()).showMenuAsync(juce::PopupMenu::Options(), callback.release());
}

void PlaylistRowMenu::modalStateFinished(int result)
{
    // The table is checked first: while it exists, so do the editor and the processor that the
    // entry check reads.
    if (table == nullptr || result != stopMarkItem)
        return;
    if (auto* target = entry.get())
    {
        StopMarkCommand::toggle(processor, target);
        table->repaint();
    }
}
