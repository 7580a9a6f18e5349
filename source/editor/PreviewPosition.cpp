/*
 * Sends a track's play-position reads and moves either to the preview or to the entry itself.
 * isPreviewed decides it: the preview must be playing and its entry id must match the entry's id.
 */
#include "editor/PreviewPosition.h"

#include "plugin/ReelboxProcessor.h"

namespace PreviewPosition
{
bool isPreviewed(ReelboxProcessor& processor, const PlaylistEntry& entry)
{
    const auto& preview = processor.getEngine().getPreview();
    return preview.playing.load() && preview.entryId.load() == entry.getEntryId();
}

float of(ReelboxProcessor& processor, const PlaylistEntry& entry)
{
    if (!isPreviewed(processor, entry))
        return entry.getPosition();
    return processor.getEngine().getPreview().positionSeconds.load();
}

void moveTo(ReelboxProcessor& processor, PlaylistEntry& entry, float seconds)
{
    if (isPreviewed(processor, entry))
    {
        processor.getEngine().movePreview(seconds);
        // Shown at once, before the audio thread has played from there.
        processor.getEngine().getPreview().positionSeconds = seconds;
    }
    else
    {
        processor.setEntryPosition(&entry, seconds);
    }
}

PlaylistEntry* previewedEntry(ReelboxProcessor& processor)
{
    const auto& preview = processor.getEngine().getPreview();
    if (!preview.playing.load())
        return nullptr;
    // A linear search by id; null when the previewed id matches no entry in the playlist, such as
    // one that has been removed.
    for (int i = 0; i < processor.getNumEntries(); ++i)
        if (auto* entry = processor.getEntry(i); entry->getEntryId() == preview.entryId.load())
            return entry;
    return nullptr;
}
} // namespace PreviewPosition
