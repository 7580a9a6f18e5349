#pragma once

#include "editor/EntryAvailability.h"
#include "editor/PlaylistRowMenu.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class PlaylistEntry;
class ReelboxProcessor;

// The rows of the editor's playlist table: each entry's path, title, artist and loudness, read from the
// processor at every paint (the table keeps nothing of its own). The current track and the stop
// marks are shown in whichever column the user has put first. A row whose file is missing or
// unreadable is drawn in dimmed text and says so in its title column. A click makes the row's entry
// current; a right-click opens the row's menu (PlaylistRowMenu) and leaves the current track alone.
//
// Threads: message thread only.
class PlaylistTableModel : public juce::TableListBoxModel
{
public:
    enum Column
    {
        fileColumn = 1,
        titleColumn = 2,
        artistColumn = 3,
        // The file's integrated loudness once measured (blank before, "silent" below R128's gate).
        lufsColumn = 4,
        // Timeline mode: where the row starts on the host's timeline (hidden in the other modes).
        timelineColumn = 5
    };

    explicit PlaylistTableModel(ReelboxProcessor& processor);

    // The table it serves: its header says which column comes first, its theme gives the colours.
    void setTable(juce::TableListBox& tableToServe) { table = &tableToServe; }

    // A single click on a row, just before its entry becomes current (not for a right-click).
    std::function<void(int row)> onRowClicked;
    // After a double click has made a row current.
    std::function<void()> onRowDoubleClicked;
    // Shows a right-click's row menu (PlaylistRowMenu::open); a test that has no screen for a menu
    // takes the callback instead.
    std::function<void(std::unique_ptr<PlaylistRowMenu>)> showRowMenu = PlaylistRowMenu::open;

    int getNumRows() override;
    void paintRowBackground(juce::Graphics& g, int row, int width, int height, bool rowIsSelected) override;
    void paintCell(juce::Graphics& g, int row, int columnId, int width, int height,
                   bool rowIsSelected) override;
    void cellClicked(int row, int columnId, const juce::MouseEvent& e) override;
    void cellDoubleClicked(int row, int columnId, const juce::MouseEvent& e) override;
    // The file column's whole path (the cell shows it shortened to keep the file name, PathElision).
    juce::String getCellTooltip(int row, int columnId) override;
    // What a screen reader says for a row (PlaylistTable::rowName): "Row 3: title - artist", the file's
    // name when the title is empty, then whether it is the current track, stops after it, or cannot be
    // played.
    juce::String spokenNameOfRow(int row);

    // The callback of a right-click menu opened on `row` (null without a table to open it over).
    std::unique_ptr<PlaylistRowMenu> createRowMenuCallback(int row);

    // The rows' starts on the timeline (TimelineStarts), which the START column shows.
    void setTimelineStarts(std::vector<double> starts) { timelineStarts = std::move(starts); }
    const std::vector<double>& getTimelineStarts() const { return timelineStarts; }

    // How much of the text colour's alpha a row of a file that cannot be played keeps.
    static constexpr float dimmedAlpha = 0.5f;

private:
    void paintCurrentTrackMarker(juce::Graphics& g, int height, int& textLeft) const;
    // The markers that the first column carries before its text; returns where the text starts.
    int paintFirstColumnMarkers(juce::Graphics& g, int row, const PlaylistEntry& entry, int height) const;
    // The row's state, looked at once per row paint (the background is painted before the cells).
    EntryAvailability::State availabilityOf(int row, const PlaylistEntry& entry, bool fresh);

    ReelboxProcessor& processor;
    // Message thread; see setTimelineStarts.
    std::vector<double> timelineStarts;
    juce::TableListBox* table = nullptr;
    int availabilityRow = -1;
    EntryAvailability::State rowAvailability = EntryAvailability::State::readable;
};
