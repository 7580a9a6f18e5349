#pragma once

#include "editor/EntryAvailability.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class PlaylistEntry;
class ReelboxProcessor;

// The rows of the editor's playlist table: each entry's path, title, artist and loudness, read from the
// processor at every paint (the table keeps nothing of its own). The current track is marked in
// whichever column the user has put first. A row whose file is missing or unreadable is drawn in
// dimmed text and says so in its title column. A click makes the row's entry current.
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
        lufsColumn = 4
    };

    explicit PlaylistTableModel(ReelboxProcessor& processor);

    // The table it serves: its header says which column comes first, its theme gives the colours.
    void setTable(juce::TableListBox& tableToServe) { table = &tableToServe; }

    // A single click on a row, just before its entry becomes current.
    std::function<void(int row)> onRowClicked;
    // After a double click has made a row current.
    std::function<void()> onRowDoubleClicked;

    int getNumRows() override;
    void paintRowBackground(juce::Graphics& g, int row, int width, int height, bool rowIsSelected) override;
    void paintCell(juce::Graphics& g, int row, int columnId, int width, int height,
                   bool rowIsSelected) override;
    void cellClicked(int row, int columnId, const juce::MouseEvent& e) override;
    void cellDoubleClicked(int row, int columnId, const juce::MouseEvent& e) override;

    // How much of the text colour's alpha a row of a file that cannot be played keeps.
    static constexpr float dimmedAlpha = 0.5f;

private:
    void paintCurrentTrackMarker(juce::Graphics& g, int height, int& textLeft) const;
    // The row's state, looked at once per row paint (the background is painted before the cells).
    EntryAvailability::State availabilityOf(int row, const PlaylistEntry& entry, bool fresh);

    ReelboxProcessor& processor;
    juce::TableListBox* table = nullptr;
    int availabilityRow = -1;
    EntryAvailability::State rowAvailability = EntryAvailability::State::readable;
};
