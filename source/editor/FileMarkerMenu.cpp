/*
 * Turns a file's markers into menu items whose ids are firstItemId plus the marker's index, and
 * decodes a chosen id back into that marker's position in seconds, as long as the rate is
 * positive.
 */
#include "editor/FileMarkerMenu.h"

#include "common/FrameIndex.h"

#include <cmath>

void FileMarkerMenu::addTo(juce::PopupMenu& menu, const FileMarkers& markers, float sampleRate)
{
    if (markers.empty() || !(sampleRate > 0.0f))
        return;
    juce::PopupMenu submenu;
    for (size_t i = 0; i < markers.size(); ++i)
        submenu.addItem(firstItemId + (int)i, itemText(markers[i], (int)i, sampleRate));
    menu.addSubMenu("Markers", submenu);
}

juce::String FileMarkerMenu::itemText(const FileMarker& marker, int index, float sampleRate)
{
    const auto name = marker.label.isNotEmpty() ? marker.label : "Marker " + juce::String(index + 1);
    const auto seconds = sampleRate > 0.0f ? (double)marker.frame / (double)sampleRate : 0.0;
    return name + " (" + formatTime(seconds) + ")";
}

juce::String FileMarkerMenu::formatTime(double seconds)
{
    // The time is rounded to tenths once, before it is split, so 59.96 s becomes 600 tenths and
    // reads "1:00.0" rather than "0:60.0"; zero or negative gives "0:00.0".
    const auto tenths = seconds > 0.0 ? (juce::int64)std::llround(seconds * 10.0) : (juce::int64)0;
    const auto minutes = tenths / 600;
    const auto wholeSeconds = (tenths / 10) % 60;
    return juce::String(minutes) + ":" + juce::String(wholeSeconds).paddedLeft('0', 2) + "." +
           juce::String(tenths % 10);
}

std::optional<float> FileMarkerMenu::positionOfItem(int itemId, const FileMarkers& markers, float sampleRate)
{
    // The index is computed in 64 bits, so an id below the base comes out negative and is rejected
    // instead of wrapping.
    const auto index = (juce::int64)itemId - firstItemId;
    if (index < 0 || index >= (juce::int64)markers.size() || !(sampleRate > 0.0f))
        return std::nullopt;
    return FrameIndex::secondsOf(markers[(size_t)index].frame, sampleRate);
}
