#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The editor's playlist table: a TableListBox that also takes files and folders dragged from the
// file manager and hands them on, in the order they were dropped. An outline shows while a drag
// that it would take hovers over it.
//
// Threads: message thread only.
class PlaylistTable : public juce::TableListBox, public juce::FileDragAndDropTarget
{
public:
    PlaylistTable(const juce::String& componentName, juce::TableListBoxModel* model);
    ~PlaylistTable() override;

    // Receives the dropped paths in the order of the drop.
    std::function<void(const juce::StringArray& paths)> onFilesDropped;
    // What a screen reader says for a row; without it, "Row n" as the framework says.
    std::function<juce::String(int row)> rowName;

    // The file name patterns of the playlist (e.g. "*.wav;*.aiff"). A drag is taken when it holds a
    // folder or a file that matches them.
    void setSupportedWildcard(const juce::String& wildcard);
    bool isDragHovering() const { return dragHovering; }
    // Whether a drop of these paths adds anything: a folder, or a file matching the patterns.
    static bool takesAnyOf(const juce::StringArray& paths, const juce::String& wildcard);

    bool isInterestedInFileDrag(const juce::StringArray& paths) override;
    void fileDragEnter(const juce::StringArray& paths, int x, int y) override;
    void fileDragExit(const juce::StringArray& paths) override;
    void filesDropped(const juce::StringArray& paths, int x, int y) override;
    void paintOverChildren(juce::Graphics& g) override;
    // The row's handler asks the table, which stands as its list box's model.
    juce::String getNameForRow(int row) override;

private:
    void setDragHovering(bool shouldShow);

    juce::String supportedWildcard{"*"};
    bool dragHovering = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PlaylistTable)
};
