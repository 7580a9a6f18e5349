#include "editor/WaveformPointMenu.h"

#include "editor/CuePointMenuItems.h"
#include "editor/FileMarkerMenu.h"
#include "editor/StopMarkCommand.h"
#include "engine/TransportActions.h"
#include "plugin/ReelboxProcessor.h"

WaveformPointMenu::WaveformPointMenu(juce::Component& owner, ReelboxProcessor& processorToUse,
                                     const CheckedEntryPointer& target, float clickedTime)
    : view(&owner)
    , processor(processorToUse)
    , entry(target)
    , time(clickedTime)
{
}

juce::PopupMenu WaveformPointMenu::createMenu(bool stopMarked, const PlaylistEntry* points,
                                              const FileMarkers& fileMarkers, float sampleRate)
{
    juce::PopupMenu menu;
    menu.addItem(cueItem, "cue");
    menu.addItem(loopStartItem, "a");
    menu.addItem(loopEndItem, "b");
    menu.addItem(fadeInItem, "fade in");
    menu.addItem(fadeOutItem, "fade out");
    CuePointMenuItems::addTo(menu, points);
    // Not a point at the clicked time: set apart from them.
    menu.addSeparator();
    menu.addItem(stopMarkItem, TransportActions::of(ToggleStopMark).label, true, stopMarked);
    FileMarkerMenu::addTo(menu, fileMarkers, sampleRate);
    return menu;
}

void WaveformPointMenu::open(juce::PopupMenu menu,
                             std::unique_ptr<juce::ModalComponentManager::Callback> callback)
{
    menu.showMenuAsync(juce::PopupMenu::Options(), callback.release());
}

void WaveformPointMenu::modalStateFinished(int result)
{
    // The view is checked first: while it exists, so do the editor and the processor that the
    // entry check reads.
    if (view == nullptr)
        return;
    if (auto* target = entry.get())
    {
        if (result == stopMarkItem)
        {
            StopMarkCommand::toggle(processor, target);
            view->repaint();
            return;
        }
        // Through the processor, which keeps an open stream alive while the position is written.
        if (const auto position =
                FileMarkerMenu::positionOfItem(result, target->getFileMarkers(), target->getSampleRate()))
        {
            processor.setEntryPosition(target, *position);
            return;
        }
        applyChoice(*target, result, time);
        CuePointMenuItems::armLearn(processor, result);
        // Painted by the view, not a marker of its own: shown at once.
        view->repaint();
        // A moved point needs its pad decoded; with no audio running the loader looks only later.
        processor.wakeLoader();
    }
}

void WaveformPointMenu::applyChoice(PlaylistEntry& target, int itemId, float time)
{
    switch (itemId)
    {
        case cueItem:
            target.setCue(time);
            break;
        case loopStartItem:
            target.setLoopStart(time);
            break;
        case loopEndItem:
        {
            const auto loopStart = target.getLoopStart();
            target.setLoopEnd(time > loopStart ? time : loopStart + 1.0f);
            break;
        }
        case fadeInItem:
            target.setFadeIn(juce::jmax(0.0f, time - target.getCue()));
            break;
        case fadeOutItem:
            target.setFadeOut(juce::jmax(0.0f, target.getLength() - time));
            break;
        default:
            CuePointMenuItems::apply(target, itemId, time);
            break;
    }
}
