#pragma once

#include "remote/OscSettings.h"

// The OSC settings in the project's state chunk, as attributes of its "playlist" element: "osc"
// ("1" when on), "oscPort" and "oscAddress". Each is written only when it differs from its default,
// so that a project that never used OSC keeps its bytes; an absent or unusable one reads as the
// default, so older projects open with OSC off.
//
// Threads: the host's state thread (getStateInformation / setStateInformation).
struct OscSettingsState
{
    static void write(const OscSettings& settings, juce::XmlElement& playlistElement);
    static OscSettings read(const juce::XmlElement& playlistElement);
};
