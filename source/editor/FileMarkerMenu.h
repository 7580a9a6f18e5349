#pragma once

#include "media/FileMarker.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// The "Markers" submenu of the waveform's right-click menu: one item per marker the file carries
// ("label (m:ss.t)"), and where choosing one moves the play position. Pure; message thread (it
// builds menus).
class FileMarkerMenu
{
public:
    // The items' ids: the marker's index after this one, clear of the waveform menu's own items.
    static constexpr int firstItemId = 0x10000;

    // Adds the submenu for the markers of a file of the given rate; nothing when there are none.
    static void addTo(juce::PopupMenu& menu, const FileMarkers& markers, float sampleRate);

    // An item's text: the marker's name, or "Marker n" (counting from 1) for one without, and its
    // time.
    static juce::String itemText(const FileMarker& marker, int index, float sampleRate);
    // Minutes, seconds and tenths ("m:ss.t"), rounded to the nearest tenth; 0 for negative times.
    static juce::String formatTime(double seconds);

    // The position (seconds, as the entry takes it) that the item chosen moves to; nothing for an
    // id that is not a marker's.
    static std::optional<float> positionOfItem(int itemId, const FileMarkers& markers, float sampleRate);
};
