/*
 * Performs the toggle before offering ToggleStopMark to learn(), so the mark flips whether or not
 * learning is on.
 */
#include "editor/StopMarkCommand.h"

#include "engine/TransportAction.h"
#include "plugin/ReelboxProcessor.h"

namespace StopMarkCommand
{
void toggle(ReelboxProcessor& processor, PlaylistEntry* entry)
{
    processor.getEngine().performAction(ToggleStopMark, entry);
    processor.midiMap.learn(ToggleStopMark);
}
} // namespace StopMarkCommand
