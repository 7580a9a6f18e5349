#include "editor/PlaylistViewFollower.h"

#include "editor/PlaylistTableModel.h"
#include "editor/TimelineStarts.h"
#include "plugin/ReelboxProcessor.h"

PlaylistViewFollower::PlaylistViewFollower(ReelboxProcessor& processorToUse, PlaylistTable& tableToUse,
                                           WaveformView& waveformViewToUse,
                                           TransportPanel& transportPanelToUse)
    : processor(processorToUse)
    , table(tableToUse)
    , waveformView(waveformViewToUse)
    , transportPanel(transportPanelToUse)
    , lastStopped(processorToUse.stopped.load())
    , rowsInTable(processorToUse.getNumEntries())
    , lastReplacements(processorToUse.getNumPlaylistReplacements())
{
}

void PlaylistViewFollower::look()
{
    // The background scan and playlist loads add rows outside the commands' own refreshes.
    if (processor.getNumEntries() != rowsInTable)
        refreshTable();
    // A restored project replaces every entry, perhaps by as many others.
    const auto replacements = processor.getNumPlaylistReplacements();
    const auto replaced = replacements != lastReplacements;
    lastReplacements = replacements;
    if (replaced)
        refreshTable();
    // A restore fills in its rows as it checks their files.
    if (const auto swaps = processor.getEngine().getPlaylist().getNumRowSwaps(); swaps != lastRowSwaps)
    {
        lastRowSwaps = swaps;
        table.repaint();
    }

    // Files dropped into an empty playlist arrive from the background job: the first becomes current.
    if (firstToBeSelected && processor.getNumEntries() > 0)
    {
        firstToBeSelected = false;
        if (processor.getCurrentEntry() == nullptr)
            processor.selectTrack(0);
    }

    const auto index = processor.getCurrentIndex();
    followCurrentTrack(index, replaced);

    // Measurements finish in the background.
    if (processor.getLoudnessRevision() != loudnessRevisionShown)
    {
        loudnessRevisionShown = processor.getLoudnessRevision();
        table.repaint();
    }

    followAvailability(index);
    followStopMark(index);
    followTimeline();

    transportPanel.refresh();
    waveformView.lookWhilePaused();
}

void PlaylistViewFollower::followCurrentTrack(int index, bool replaced)
{
    const auto stopped = processor.stopped.load();
    if (index != lastTrackIndex || replaced)
    {
        lastTrackIndex = index;
        // An index outside the rows (-1 among them) deselects every row.
        table.selectRow(index, false, true);
        auto* entry = processor.getEntry(index);
        waveformView.setEntry(entry);
        transportPanel.setCurrentEntry(entry);
        // The play marker moves to another row, which may not be one whose selection changed.
        table.repaint();
    }
    else if (stopped != lastStopped)
    {
        table.repaint();
    }
    lastStopped = stopped;
}

void PlaylistViewFollower::followTimeline()
{
    auto& transport = processor.getEngine().getTransport();
    const auto on = transport.followHost.load() && transport.followTimeline.load();
    auto& header = table.getHeader();
    if (header.isColumnVisible(PlaylistTableModel::timelineColumn) != on)
    {
        header.setColumnVisible(PlaylistTableModel::timelineColumn, on);
        // The other columns make room for it, or take its room back.
        if (auto* editor = table.getParentComponent())
            editor->resized();
    }
    auto* model = dynamic_cast<PlaylistTableModel*>(table.getModel());
    if (!on || model == nullptr)
    {
        waveformView.showTimelinePlace(std::nullopt);
        return;
    }
    const auto spans = TimelineStarts::spansOf(processor);
    std::vector<double> starts;
    for (const auto& span : spans)
        starts.push_back(span.start);
    if (starts != model->getTimelineStarts())
    {
        model->setTimelineStarts(std::move(starts));
        table.repaint();
    }
    // The waveform's track, wherever it stands in the list.
    std::optional<TimelineStarts::Span> shown;
    if (const auto* entry = waveformView.getEntry())
        for (size_t i = 0; i < spans.size() && (int)i < processor.getNumEntries(); ++i)
            if (processor.getEntry((int)i) == entry)
                shown = spans[i];
    waveformView.showTimelinePlace(shown);
}

void PlaylistViewFollower::followAvailability(int index)
{
    // Its row says so without waiting for another repaint.
    const auto* current = processor.getEntry(index);
    const auto availability =
        current != nullptr ? EntryAvailability::of(*current, processor) : EntryAvailability::State::readable;
    if (availability != lastAvailability)
    {
        lastAvailability = availability;
        table.repaintRow(index);
    }
}

void PlaylistViewFollower::followStopMark(int index)
{
    const auto* current = processor.getEntry(index);
    const auto marked = current != nullptr && current->hasStopMark();
    if (marked != lastStopMarked)
    {
        lastStopMarked = marked;
        table.repaintRow(index);
    }
}

void PlaylistViewFollower::showCurrentEntry()
{
    auto* entry = processor.getEntry(processor.getCurrentIndex());
    waveformView.setEntry(entry);
    transportPanel.setCurrentEntry(entry);
}

void PlaylistViewFollower::refreshTable()
{
    table.updateContent();
    rowsInTable = processor.getNumEntries();
    table.repaint();
}
