#include "editor/HotCueCommand.h"

#include "editor/HotCueKey.h"
#include "editor/PreviewPosition.h"
#include "engine/TransportAction.h"
#include "plugin/ReelboxProcessor.h"

namespace HotCueCommand
{
bool handleKey(ReelboxProcessor& processor, const juce::KeyPress& key)
{
    const auto hotCue = HotCueKey::of(key);
    if (hotCue.kind == HotCueKey::Kind::jump)
        jump(processor, hotCue.number);
    else if (hotCue.kind == HotCueKey::Kind::set)
        setAtPlayPosition(processor, hotCue.number);
    return hotCue.kind != HotCueKey::Kind::none;
}

void jump(ReelboxProcessor& processor, int hotCue)
{
    const auto action = JumpToHotCue1 + hotCue - 1;
    processor.getEngine().performAction(action);
    processor.midiMap.learn(action);
}

void setAtPlayPosition(ReelboxProcessor& processor, int hotCue)
{
    // While a preview plays, the operator sets the point where they hear it.
    auto* previewed = PreviewPosition::previewedEntry(processor);
    if (auto* entry = previewed != nullptr ? previewed : processor.getCurrentEntry())
    {
        entry->setHotCue(hotCue, PreviewPosition::of(processor, *entry));
        // Its pad is decoded now, so that a jump there is exact at once.
        processor.wakeLoader();
    }
}

void armSegueLearn(ReelboxProcessor& processor)
{
    if (processor.midiMap.isLearning())
        processor.midiMap.learn(SetSegueAtPosition);
}

void armIntroLearn(ReelboxProcessor& processor)
{
    if (processor.midiMap.isLearning())
        processor.midiMap.learn(SetIntroAtPosition);
}
} // namespace HotCueCommand
