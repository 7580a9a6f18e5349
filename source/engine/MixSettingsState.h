#pragma once

#include "engine/MixSettings.h"

#include <juce_core/juce_core.h>

// The mix settings in the project's state chunk, as attributes of its "playlist" element:
// "crossfade" (seconds) and "target" (LUFS). Each is written only while it is on; an absent or
// unusable one reads as off, so that older projects and older versions agree on what they mean.
//
// Threads: the host's state thread (getStateInformation / setStateInformation).
struct MixSettingsState
{
    static void write(const MixSettings& mix, juce::XmlElement& playlistElement);
    static void read(const juce::XmlElement& playlistElement, MixSettings& mix);
};
