#pragma once

#include "engine/TransportActions.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

class PlaylistTable;
class ReelboxProcessor;
class WaveformView;

// What the editor's keys do, wherever the focus is in the editor: Space, F8, F9, F10, S and the
// digits drive the transport (TransportActions), and the table's keys move its selection (Up/Down,
// Page Up/Down, Home/End), make the selected row current (Return) and remove it (Delete,
// Backspace). Every key is taken, so that none reaches the host's shortcuts while the editor has
// the keyboard.
//
// Threads: message thread only.
class EditorKeys
{
public:
    struct RowCommands
    {
        // The selected row becomes the current track, as a click on it does.
        std::function<void(int row)> makeCurrent;
        // The DELETE button's command.
        std::function<void()> deleteSelected;
    };

    EditorKeys(ReelboxProcessor& processor, PlaylistTable& table, WaveformView& waveform,
               RowCommands commands);

    // Carries out what the key stands for; always true.
    bool handle(const juce::KeyPress& key);

    // The transport shortcut a key press stands for (Shortcut::none for every other key).
    static TransportActions::Shortcut shortcutOf(const juce::KeyPress& key);
    // The row a navigation key selects, from `selected` (-1: none) in a table of `numRows` rows that
    // shows `rowsPerPage` at once; nothing for a key that does not move the selection or an empty table.
    static std::optional<int> rowAfter(const juce::KeyPress& key, int selected, int numRows, int rowsPerPage);

private:
    bool handleTableKey(const juce::KeyPress& key);
    void handleTransportKey(const juce::KeyPress& key);
    int rowsPerPage() const;

    ReelboxProcessor& processor;
    PlaylistTable& table;
    WaveformView& waveform;
    RowCommands commands;
};
