#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// A marker that an audio file carries itself (a WAV cue point, an AIFF marker): where it lies, in
// sample frames from the file's first frame, and its name (empty when the file gives none).
struct FileMarker
{
    juce::int64 frame = 0;
    juce::String label;

    bool operator==(const FileMarker& other) const { return frame == other.frame && label == other.label; }
    bool operator!=(const FileMarker& other) const { return !(*this == other); }
};

using FileMarkers = std::vector<FileMarker>;
