#include "editor/PlaylistTable.h"

PlaylistTable::PlaylistTable(const juce::String& componentName, juce::TableListBoxModel* model)
    : juce::TableListBox(componentName, model)
{
    // What a screen reader calls the table; its rows say who they are (PlaylistTableModel::getNameForRow).
    setTitle("Playlist");
}

PlaylistTable::~PlaylistTable() = default;

void PlaylistTable::setSupportedWildcard(const juce::String& wildcard)
{
    supportedWildcard = wildcard;
}

bool PlaylistTable::isInterestedInFileDrag(const juce::StringArray& paths)
{
    return takesAnyOf(paths, supportedWildcard);
}

bool PlaylistTable::takesAnyOf(const juce::StringArray& paths, const juce::String& wildcard)
{
    const juce::WildcardFileFilter filter(wildcard, {}, "Audio");
    for (const auto& path : paths)
    {
        // Only absolute paths: a drop never names anything else, and File would misread one.
        if (!juce::File::isAbsolutePath(path))
            continue;
        const juce::File file(path);
        if (file.isDirectory() || filter.isFileSuitable(file))
            return true;
    }
    return false;
}

void PlaylistTable::fileDragEnter(const juce::StringArray&, int, int)
{
    setDragHovering(true);
}

void PlaylistTable::fileDragExit(const juce::StringArray&)
{
    setDragHovering(false);
}

void PlaylistTable::filesDropped(const juce::StringArray& paths, int, int)
{
    setDragHovering(false);
    if (onFilesDropped != nullptr)
        onFilesDropped(paths);
}

juce::String PlaylistTable::getNameForRow(int row)
{
    // The framework's own fallback is out of reach (its model base is private to TableListBox).
    return rowName != nullptr ? rowName(row) : "Row " + juce::String(row + 1);
}

void PlaylistTable::paintOverChildren(juce::Graphics& g)
{
    juce::TableListBox::paintOverChildren(g);
    if (dragHovering)
    {
        g.setColour(juce::Colours::orange);
        g.drawRect(getLocalBounds(), 3);
    }
}

void PlaylistTable::setDragHovering(bool shouldShow)
{
    if (dragHovering == shouldShow)
        return;
    dragHovering = shouldShow;
    repaint();
}
