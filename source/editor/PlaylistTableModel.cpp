/*
 * Draws each playlist row from the processor's entries and turns clicks into track choices.
 * paintRowBackground runs before a row's cells and refreshes the cached availability, which
 * paintCell then reuses, so a file's state is looked up once per row paint. The first visible
 * column carries the play and stop markers, which shift where its text starts, and the file
 * column's path is shortened to the width left. A right-click builds a PlaylistRowMenu callback
 * and hands it to showRowMenu instead of selecting the row.
 */
#include "editor/PlaylistTableModel.h"

#include "editor/PathElision.h"
#include "editor/StopMarkSymbol.h"
#include "editor/TimelineStarts.h"
#include "engine/LoudnessGain.h"
#include "engine/TransportActions.h"
#include "lookandfeel/ZelvarLightLookAndFeel.h"
#include "plugin/ReelboxProcessor.h"

PlaylistTableModel::PlaylistTableModel(ReelboxProcessor& processorToShow)
    : processor(processorToShow)
{
}

int PlaylistTableModel::getNumRows()
{
    return processor.getNumEntries();
}

void PlaylistTableModel::paintRowBackground(juce::Graphics& g, int row, int, int, bool rowIsSelected)
{
    // fresh is true here: the background paint begins a new row paint, so even the row seen last
    // time is looked at again.
    if (auto* entry = processor.getEntry(row))
        availabilityOf(row, *entry, true);
    if (rowIsSelected && table != nullptr)
        g.fillAll(table->findColour(juce::ListBox::outlineColourId, false).brighter(0.4f));
}

void PlaylistTableModel::paintCell(juce::Graphics& g, int row, int columnId, int width, int height,
                                   bool rowIsSelected)
{
    if (auto* entry = processor.getEntry(row); entry != nullptr && table != nullptr)
    {
        const auto availability = availabilityOf(row, *entry, false);
        const auto problem = EntryAvailability::describe(availability);

        juce::String text;
        // The title column joins title and problem as "title (problem)", falling back to either
        // one alone when the other is empty.
        if (columnId == fileColumn)
            text = entry->getPath();
        else if (columnId == titleColumn)
            text = problem.isEmpty()             ? entry->getTitle()
                   : entry->getTitle().isEmpty() ? problem
                                                 : entry->getTitle() + " (" + problem + ")";
        else if (columnId == artistColumn)
            text = entry->getArtist();
        else if (columnId == timelineColumn && juce::isPositiveAndBelow(row, (int)timelineStarts.size()))
            text = TimelineStarts::format(timelineStarts[(size_t)row]);
        else if (columnId == lufsColumn && entry->isLoudnessMeasured())
            text = entry->getLoudness() < LoudnessGain::silentBelowLufs
                       ? juce::String("silent")
                       : juce::String(entry->getLoudness(), 1);

        // getColumnIdOfIndex(0, true) counts only visible columns, so the markers follow whichever
        // column the user moved to the front; every other column starts its text 2 pixels in.
        const auto textLeft = columnId == table->getHeader().getColumnIdOfIndex(0, true)
                                  ? paintFirstColumnMarkers(g, row, *entry, height)
                                  : 2;
        // A deep folder would push the file name out at the end; the full path is the cell's tooltip.
        if (columnId == fileColumn)
            text = PathElision::fit(text, (float)(width - textLeft - 2), g.getCurrentFont());

        // The selected row's light grey takes the theme's dark ground colour as text: white on it
        // had a contrast of 2.5:1.
        const auto textColour = rowIsSelected ? juce::Colour(ZelvarLightLookAndFeel::baseColourArgb)
                                              : table->findColour(juce::ListBox::textColourId, false);
        g.setColour(problem.isEmpty() ? textColour : textColour.withMultipliedAlpha(dimmedAlpha));
        const auto justification = columnId == lufsColumn || columnId == timelineColumn
                                       ? juce::Justification::centredRight
                                       : juce::Justification::centredLeft;
        // The same width the path was fitted to; text in the other columns that is too wide ends
        // in an ellipsis.
        g.drawText(text, textLeft, 0, width - textLeft - 2, height, justification, true);
    }

    // A one-pixel black line at each cell's right edge separates the columns, drawn even for a row
    // without an entry.
    g.setColour(juce::Colour(0xff000000));
    g.fillRect(width - 1, 0, 1, height);
}

int PlaylistTableModel::paintFirstColumnMarkers(juce::Graphics& g, int row, const PlaylistEntry& entry,
                                                int height) const
{
    auto textLeft = 2;
    if (row == processor.getCurrentIndex())
        paintCurrentTrackMarker(g, height, textLeft);
    // After the play marker, which keeps its place whether the row is marked or not.
    if (entry.hasStopMark())
        textLeft = StopMarkSymbol::paintInRow(g, textLeft + 2, height);
    return textLeft;
}

void PlaylistTableModel::paintCurrentTrackMarker(juce::Graphics& g, int height, int& textLeft) const
{
    // A triangle, filled while the track plays and hollow while it is paused, so that it stays
    // visible when another row is selected.
    const auto size = juce::jmin(10.0f, (float)height - 6.0f);
    // With a 20-pixel row, size is min(10, 14) = 10 and top is 5, so the triangle spans 5 to 15; a
    // row under 16 pixels shrinks it.
    const auto top = ((float)height - size) * 0.5f;
    juce::Path marker;
    marker.addTriangle(4.0f, top, 4.0f, top + size, 4.0f + size * 0.9f, top + size * 0.5f);
    g.setColour(juce::Colours::orange);
    if (processor.stopped.load())
        g.strokePath(marker, juce::PathStrokeType(1.5f));
    else
        g.fillPath(marker);
    // Text starts 4 pixels past the triangle's box: 4 + 10 + 4 = 18 for a 10-pixel marker, filled
    // or hollow alike.
    textLeft = 4 + (int)size + 4;
}

void PlaylistTableModel::cellClicked(int row, int, const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        // A menu choice is no wish to play the row: the current track stays.
        if (auto callback = createRowMenuCallback(row); callback != nullptr && showRowMenu != nullptr)
            showRowMenu(std::move(callback));
        return;
    }
    // onRowClicked runs before selectTrack, so it still sees the current track as it was before
    // the click.
    if (onRowClicked)
        onRowClicked(row);
    processor.selectTrack(row);
}

juce::String PlaylistTableModel::getCellTooltip(int row, int columnId)
{
    // Only the file column has a tooltip; other columns, and a row without an entry, give an empty
    // string.
    auto* entry = processor.getEntry(row);
    return entry != nullptr && columnId == fileColumn ? entry->getPath() : juce::String();
}

juce::String PlaylistTableModel::spokenNameOfRow(int row)
{
    // Numbering is one-based for the listener: row 0 is spoken as "Row 1", and a row without an
    // entry says only that.
    auto name = "Row " + juce::String(row + 1);
    auto* entry = processor.getEntry(row);
    if (entry == nullptr)
        return name;

    const auto title = entry->getTitle();
    // A row without a title is spoken by its file name, e.g. "Row 2: take1.wav - artist".
    name << ": " << (title.isNotEmpty() ? title : juce::File(entry->getPath()).getFileName());
    if (entry->getArtist().isNotEmpty())
        name << " - " << entry->getArtist();
    // What the row's markers and dimmed text show.
    if (row == processor.getCurrentIndex())
        name << (processor.stopped.load() ? ", current track, paused" : ", current track, playing");
    if (entry->hasStopMark())
        name << ", " << juce::String(TransportActions::of(ToggleStopMark).label).toLowerCase();
    // The availability is looked up afresh here rather than from the paint cache, which may hold
    // another row's state.
    if (const auto problem = EntryAvailability::describe(EntryAvailability::of(*entry, processor));
        problem.isNotEmpty())
        name << ", " << problem;
    return name;
}

std::unique_ptr<PlaylistRowMenu> PlaylistTableModel::createRowMenuCallback(int row)
{
    if (table == nullptr)
        return nullptr;
    // getEntry may give null for a row without an entry; open then shows no menu and the callback
    // is freed.
    return std::make_unique<PlaylistRowMenu>(*table, processor, processor.getEntry(row));
}

void PlaylistTableModel::cellDoubleClicked(int row, int, const juce::MouseEvent&)
{
    // A double click makes the row current just as a single click does, then tells
    // onRowDoubleClicked.
    processor.selectTrack(row);
    if (onRowDoubleClicked)
        onRowDoubleClicked();
}

EntryAvailability::State PlaylistTableModel::availabilityOf(int row, const PlaylistEntry& entry, bool fresh)
{
    // A different row always refreshes; a repeat call for the same row reuses the cached state,
    // which lasts from the row's background paint through its cells.
    if (fresh || row != availabilityRow)
    {
        availabilityRow = row;
        rowAvailability = EntryAvailability::of(entry, processor);
    }
    return rowAvailability;
}
