/*
 * Routes the editor's key presses in a fixed order: hot-cue digits first, then the playlist
 * table's navigation, Return and Delete, then the transport shortcuts. handle returns true for
 * every key, so no key passes on even when nothing happens. shortcutOf and rowAfter are pure
 * mappings fed with the table's selection and page size; the row commands come from the owner and
 * may be empty.
 */
#include "editor/EditorKeys.h"

#include "editor/HotCueCommand.h"
#include "editor/HotCueKey.h"
#include "editor/PlaylistTable.h"
#include "editor/StopMarkCommand.h"
#include "editor/WaveformView.h"
#include "plugin/ReelboxProcessor.h"

EditorKeys::EditorKeys(ReelboxProcessor& owner, PlaylistTable& playlistTable, WaveformView& waveformView,
                       RowCommands rowCommands)
    : processor(owner)
    , table(playlistTable)
    , waveform(waveformView)
    , commands(std::move(rowCommands))
{
}

bool EditorKeys::handle(const juce::KeyPress& key)
{
    // The digits, with Shift or without, on the current track (not the selected row).
    if (HotCueCommand::handleKey(processor, key))
    {
        // Setting or clearing a hot cue changes what the waveform draws.
        waveform.repaint();
        return true;
    }
    if (!handleTableKey(key))
        handleTransportKey(key);
    return true;
}

TransportActions::Shortcut EditorKeys::shortcutOf(const juce::KeyPress& key)
{
    using TransportActions::Shortcut;
    const auto code = key.getKeyCode();
    if (code == juce::KeyPress::spaceKey)
        return Shortcut::space;
    if (code == juce::KeyPress::F8Key)
        return Shortcut::f8;
    if (code == juce::KeyPress::F9Key)
        return Shortcut::f9;
    if (code == juce::KeyPress::F10Key)
        return Shortcut::f10;
    // A jump digit maps in order: digit 3 gives digit1 + 2.
    if (const auto hotCue = HotCueKey::of(key); hotCue.kind == HotCueKey::Kind::jump)
        return (Shortcut)((int)Shortcut::digit1 + hotCue.number - 1);
    // A letter with Ctrl, Alt or Command is the host's (Ctrl+S saves a project in many).
    const auto mods = key.getModifiers();
    // Space, the F keys and the digits are mapped before this check, so they still work with a
    // modifier; only the letters are left to the host.
    if (mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return Shortcut::none;
    // Upper-cased so that S and s, P and p map alike.
    const auto letter = juce::CharacterFunctions::toUpperCase((juce::juce_wchar)code);
    return letter == 'S' ? Shortcut::letterS : letter == 'P' ? Shortcut::letterP : Shortcut::none;
}

std::optional<int> EditorKeys::rowAfter(const juce::KeyPress& key, int selected, int numRows, int rowsPerPage)
{
    if (numRows <= 0)
        return std::nullopt;
    // At least one row, so the page keys always move.
    const auto page = juce::jmax(1, rowsPerPage);
    const auto code = key.getKeyCode();
    int row;
    // With no row selected, a step down starts at the first row and a step up at the last.
    if (code == juce::KeyPress::downKey)
        row = selected < 0 ? 0 : selected + 1;
    else if (code == juce::KeyPress::upKey)
        row = selected < 0 ? numRows - 1 : selected - 1;
    else if (code == juce::KeyPress::pageDownKey)
        row = selected < 0 ? page - 1 : selected + page;
    else if (code == juce::KeyPress::pageUpKey)
        row = selected < 0 ? 0 : selected - page;
    else if (code == juce::KeyPress::homeKey)
        row = 0;
    else if (code == juce::KeyPress::endKey)
        row = numRows - 1;
    else
        return std::nullopt;
    // Clamped to the list. Worked with 10 rows and a page of 5: from row 8 Page Down gives 13,
    // shown as 9; from row 2 Page Up gives -3, shown as 0.
    return juce::jlimit(0, numRows - 1, row);
}

bool EditorKeys::handleTableKey(const juce::KeyPress& key)
{
    // -1 when no row is selected.
    const auto selected = table.getSelectedRow(0);
    if (const auto row = rowAfter(key, selected, processor.getNumEntries(), rowsPerPage()))
    {
        // selectRow scrolls the row into view.
        table.selectRow(*row);
        return true;
    }
    const auto code = key.getKeyCode();
    if (code == juce::KeyPress::returnKey)
    {
        // Return is consumed even when there is no row or no command to run.
        if (selected >= 0 && selected < processor.getNumEntries() && commands.makeCurrent != nullptr)
            commands.makeCurrent(selected);
        return true;
    }
    if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
    {
        if (selected >= 0 && commands.deleteSelected != nullptr)
            commands.deleteSelected();
        return true;
    }
    return false;
}

void EditorKeys::handleTransportKey(const juce::KeyPress& key)
{
    // numTransportActions stands for a key with no action.
    const auto action = TransportActions::forShortcut(shortcutOf(key));
    const auto selected = table.getSelectedRow(0);
    if (action == JumpToCue)
    {
        // The selected row's entry, or the first.
        processor.getEngine().performAction(action, processor.getEntry(selected >= 0 ? selected : 0));
    }
    else if (action == TogglePreview && selected >= 0)
    {
        // The selected row, however it was selected (a click, the arrow keys).
        processor.getEngine().performAction(action, processor.getEntry(selected));
    }
    else if (action == ToggleStopMark)
    {
        // The selected row's entry, or the current one.
        StopMarkCommand::toggle(processor, processor.getEntry(selected));
        // The stop mark shows in both the table row and the waveform.
        table.repaint();
        waveform.repaint();
    }
    else if (action != numTransportActions)
    {
        // The remaining actions need no entry.
        processor.getEngine().performAction(action);
    }
}

int EditorKeys::rowsPerPage() const
{
    // The height is kept at least 1 to avoid dividing by zero. Worked: a 300 px view with 24 px
    // rows gives a page of 12 rows.
    const auto rowHeight = juce::jmax(1, table.getRowHeight());
    return juce::jmax(1, table.getViewport()->getMaximumVisibleHeight() / rowHeight);
}
