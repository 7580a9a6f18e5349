#pragma once

#include "engine/PreviewState.h"

#include <juce_core/juce_core.h>

// The preview output's volume in a project: the attribute previewVolume (a gain, as the playlist's
// volume) on the playlist element, written only when it is not 1, so that a project that never
// touched it keeps the bytes it had. An absent, unreadable or out-of-range value reads as 1 or the
// nearest gain in range.
struct PreviewVolumeState
{
    static constexpr float largestGain = 3.0f;

    static void write(const PreviewState& preview, juce::XmlElement& playlistElement);
    static void read(const juce::XmlElement& playlistElement, PreviewState& preview);
};
