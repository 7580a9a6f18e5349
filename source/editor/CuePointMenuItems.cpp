/*
 * Builds the waveform menu's cue-point items and acts on the chosen id. addTo fills the menu from
 * the points the entry holds now; apply turns an id back into a set or clear on the target, taking
 * the hot cue's number from the id's offset; armLearn acts only on the segue's and the intro's set
 * items.
 */
#include "editor/CuePointMenuItems.h"

#include "editor/HotCueCommand.h"
#include "engine/PlaylistEntry.h"

#include <utility>

namespace CuePointMenuItems
{
void addTo(juce::PopupMenu& menu, const PlaylistEntry* entry)
{
    juce::PopupMenu hotCues;
    // Hot cue n gets id setHotCue1 + n - 1, so hot cue 3 is 103.
    for (int n = 1; n <= PlaylistEntry::numHotCues; ++n)
        hotCues.addItem(setHotCue1 + n - 1, "Set hot cue " + juce::String(n) + " here");
    bool anySet = false;
    for (int n = 1; n <= PlaylistEntry::numHotCues; ++n)
        if (entry != nullptr && entry->hasHotCue(n))
        {
            // std::exchange returns the old flag, so the separator goes in only before the first
            // clear item.
            if (!std::exchange(anySet, true))
                hotCues.addSeparator();
            hotCues.addItem(clearHotCue1 + n - 1, "Clear hot cue " + juce::String(n));
        }
    menu.addSubMenu("Hot cues", hotCues);

    menu.addItem(setSegueItem, "Set segue here");
    if (entry != nullptr && OptionalPoint::isSet(entry->getSegue()))
        menu.addItem(clearSegueItem, "Clear segue");
    menu.addItem(setIntroItem, "Set intro end here");
    if (entry != nullptr && OptionalPoint::isSet(entry->getIntro()))
        menu.addItem(clearIntroItem, "Clear intro end");
}

bool apply(PlaylistEntry& target, int itemId, float time)
{
    // A click left of the track's start sets the point at the start, not "not set".
    time = juce::jmax(0.0f, time);
    // A range check decides the kind, then the offset gives the number: id 105 sets hot cue 5, id
    // 112 clears hot cue 2.
    if (itemId >= setHotCue1 && itemId < setHotCue1 + PlaylistEntry::numHotCues)
        target.setHotCue(itemId - setHotCue1 + 1, time);
    else if (itemId >= clearHotCue1 && itemId < clearHotCue1 + PlaylistEntry::numHotCues)
        target.clearHotCue(itemId - clearHotCue1 + 1);
    else if (itemId == setSegueItem)
        target.setSegue(time);
    else if (itemId == clearSegueItem)
        target.clearSegue();
    else if (itemId == setIntroItem)
        target.setIntro(time);
    else if (itemId == clearIntroItem)
        target.clearIntro();
    else
        return false;
    return true;
}

void armLearn(ReelboxProcessor& processor, int itemId)
{
    // Any other id does nothing.
    if (itemId == setSegueItem)
        HotCueCommand::armSegueLearn(processor);
    else if (itemId == setIntroItem)
        HotCueCommand::armIntroLearn(processor);
}
} // namespace CuePointMenuItems
