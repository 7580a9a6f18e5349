#pragma once

#include "engine/ShowSettings.h"

#include <juce_core/juce_core.h>

// The show settings in the project's state chunk, as attributes of its "playlist" element:
// "fadeStop" (seconds) and "goWindow" (milliseconds). Each is written only when it differs from its
// default, so that a project that never changed them keeps its bytes; an absent or unusable one
// reads as the default.
//
// Threads: the host's state thread (getStateInformation / setStateInformation).
struct ShowSettingsState
{
    static void write(const ShowSettings& show, juce::XmlElement& playlistElement);
    static void read(const juce::XmlElement& playlistElement, ShowSettings& show);
};
