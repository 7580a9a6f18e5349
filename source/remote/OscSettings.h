#pragma once

#include <juce_core/juce_core.h>

// Whether an instance listens for OSC, on which port and address. Off by default; on, it listens
// on 127.0.0.1 only unless the user picks another address. Saved with the project
// (OscSettingsState).
//
// Threads: a plain value.
struct OscSettings
{
    static constexpr int defaultPort = 9000;
    static constexpr const char* defaultBindAddress = "127.0.0.1";

    bool enabled = false;
    int port = defaultPort;
    juce::String bindAddress = defaultBindAddress;

    bool operator==(const OscSettings& other) const
    {
        return enabled == other.enabled && port == other.port && bindAddress == other.bindAddress;
    }
    bool operator!=(const OscSettings& other) const { return !(*this == other); }
};
