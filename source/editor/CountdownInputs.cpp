/*
 * Builds the countdown's inputs from the processor on every call. rowOf turns one playlist entry
 * into a row; timesNow refills the caller's vector in playlist order and passes it, with the
 * current index, the current track's position, the gap and the crossfade, to
 * ShowCountdown::compute.
 */
#include "editor/CountdownInputs.h"

#include "plugin/ReelboxProcessor.h"

namespace CountdownInputs
{
ShowCountdown::Row rowOf(const PlaylistEntry& entry)
{
    ShowCountdown::Row row;
    row.cueSeconds = (double)entry.getCue();
    row.endSeconds = (double)entry.getLength();
    row.stopAfter = entry.hasStopMark();
    row.segueSeconds = (double)entry.getSegue();
    row.introSeconds = (double)entry.getIntro();
    return row;
}

ShowCountdown::Times timesNow(ReelboxProcessor& processor, std::vector<ShowCountdown::Row>& rows)
{
    rows.clear();
    for (int i = 0; i < processor.getNumEntries(); ++i)
        rows.push_back(rowOf(*processor.getEntry(i)));

    const auto* current = processor.getCurrentEntry();
    // With no current entry the position counts as 0.
    const auto position = current != nullptr ? (double)current->getPosition() : 0.0;
    return ShowCountdown::compute(rows, processor.getCurrentIndex(), position,
                                  (double)processor.getEngine().getGapSeconds().load(),
                                  (double)processor.getCrossfadeSeconds());
}
} // namespace CountdownInputs
