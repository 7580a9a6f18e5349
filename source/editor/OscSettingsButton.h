#pragma once

#include "remote/OscSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

class OscRemote;

// OSC beside ABOUT: a click opens the instance's OSC settings (on or off, the port, the address it
// listens on) with the remote's status and its counts of ignored messages. Lit while listening.
//
// Threads: message thread only.
class OscSettingsButton : public juce::TextButton
{
public:
    explicit OscSettingsButton(OscRemote& remote);

    // The menu's item ids; applyMenuChoice understands them (others change nothing). The port and
    // another address are asked for in a small window.
    enum MenuItem
    {
        toggleItem = 1,
        portItem,
        localAddressItem,
        everyNetworkItem,
        otherAddressItem
    };
    static juce::PopupMenu createMenu(const OscRemote& remote);
    // Settings after a choice that needs no typing.
    static OscSettings settingsAfter(int itemId, OscSettings settings);
    // A typed port or address, as the settings would take it; false when it is no port or address.
    static bool takePort(const juce::String& text, OscSettings& settings);
    static bool takeAddress(const juce::String& text, OscSettings& settings);

    void clicked() override;
    // Lit while the remote listens.
    void refresh();

private:
    void applyMenuChoice(int itemId);
    void askFor(const juce::String& title, const juce::String& current, bool port);

    OscRemote& remote;
    std::unique_ptr<juce::AlertWindow> prompt;
};
