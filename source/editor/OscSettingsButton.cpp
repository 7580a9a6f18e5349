/*
 * Puts the OSC remote's settings behind a button. A click builds a popup menu from the remote's
 * current settings, status and counters. The chosen item either changes the settings at once
 * through settingsAfter, or opens a text prompt whose input takePort or takeAddress checks before
 * setSettings. The static helpers touch no button state. refresh keeps the lit state and the
 * tooltip in step with the remote after every choice or prompt.
 */
#include "editor/OscSettingsButton.h"

#include "remote/OscPeer.h"
#include "remote/OscRemote.h"

OscSettingsButton::OscSettingsButton(OscRemote& remoteToSet)
    : juce::TextButton("OSC")
    , remote(remoteToSet)
{
    // The lit state follows the remote through refresh, not the clicks.
    setClickingTogglesState(false);
    setTooltip("OSC remote control: on or off, port and address");
    refresh();
}

juce::PopupMenu OscSettingsButton::createMenu(const OscRemote& remote)
{
    const auto settings = remote.getSettings();
    const auto& counters = remote.getCounters();
    juce::PopupMenu menu;
    menu.addSectionHeader(remote.getStatus());
    menu.addItem(toggleItem, "Listen for OSC", true, settings.enabled);
    menu.addItem(portItem, "Port " + juce::String(settings.port) + "...");
    menu.addItem(localAddressItem, "On this computer only (127.0.0.1)", true,
                 settings.bindAddress == OscSettings::defaultBindAddress);
    menu.addItem(everyNetworkItem, "On every network (0.0.0.0)", true, settings.bindAddress == "0.0.0.0");
    menu.addItem(otherAddressItem, "On another address...", true,
                 settings.bindAddress != OscSettings::defaultBindAddress &&
                     settings.bindAddress != "0.0.0.0");
    menu.addSeparator();
    // Id -1 and false make these lines read-only; applyMenuChoice ignores ids under 1.
    menu.addItem(-1, "Taken: " + juce::String(counters.accepted.load()), false);
    menu.addItem(-1,
                 "Ignored: " + juce::String(counters.malformed.load()) + " malformed, " +
                     juce::String(counters.unknownAddress.load()) + " unknown address, " +
                     juce::String(counters.wrongArguments.load()) + " wrong arguments, " +
                     juce::String(counters.dropped.load()) + " too fast",
                 false);
    menu.addItem(-1, "Subscribers: " + juce::String(remote.getNumSubscribers()), false);
    return menu;
}

OscSettings OscSettingsButton::settingsAfter(int itemId, OscSettings settings)
{
    // The port and other-address ids, and any unknown id, return the settings unchanged.
    if (itemId == toggleItem)
        settings.enabled = !settings.enabled;
    else if (itemId == localAddressItem)
        settings.bindAddress = OscSettings::defaultBindAddress;
    else if (itemId == everyNetworkItem)
        settings.bindAddress = "0.0.0.0";
    return settings;
}

bool OscSettingsButton::takePort(const juce::String& text, OscSettings& settings)
{
    const auto trimmed = text.trim();
    const auto port = trimmed.getLargeIntValue();
    // The digit check rejects text like "80x", which the number parse alone would read as 80.
    // "65536" passes the length test but not the range, and "000080" fails the length test.
    if (trimmed.isEmpty() || trimmed.length() > 5 || !trimmed.containsOnly("0123456789") || port < 1 ||
        port > 65535)
        return false;
    settings.port = (int)port;
    return true;
}

bool OscSettingsButton::takeAddress(const juce::String& text, OscSettings& settings)
{
    const auto trimmed = text.trim();
    if (!OscPeer::fromNumeric(trimmed.toRawUTF8(), 0).isValid())
        return false;
    settings.bindAddress = trimmed;
    return true;
}

void OscSettingsButton::clicked()
{
    // The menu answers later, and the button may be gone by then.
    juce::Component::SafePointer<OscSettingsButton> safe(this);
    createMenu(remote).showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this),
                                     [safe](int itemId)
                                     {
                                         if (safe != nullptr)
                                             safe->applyMenuChoice(itemId);
                                     });
}

void OscSettingsButton::applyMenuChoice(int itemId)
{
    const auto settings = remote.getSettings();
    if (itemId == portItem)
        askFor("OSC port (1 ... 65535)", juce::String(settings.port), true);
    else if (itemId == otherAddressItem)
        askFor("OSC address to listen on (numeric, e.g. 192.168.1.20)", settings.bindAddress, false);
    else if (itemId > 0)
        remote.setSettings(settingsAfter(itemId, settings));
    // This also runs when the menu was dismissed with id 0.
    refresh();
}

void OscSettingsButton::askFor(const juce::String& title, const juce::String& current, bool port)
{
    prompt = std::make_unique<juce::AlertWindow>("OSC", title, juce::MessageBoxIconType::NoIcon, this);
    prompt->addTextEditor("value", current);
    prompt->addButton("OK", 1, juce::KeyPress(juce::KeyPress::returnKey));
    prompt->addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    juce::Component::SafePointer<OscSettingsButton> safe(this);
    prompt->enterModalState(true, juce::ModalCallbackFunction::create(
                                      [safe, port](int result)
                                      {
                                          if (safe == nullptr || safe->prompt == nullptr)
                                              return;
                                          // Settings are read when the prompt closes, so it
                                          // changes only the port or address on top of whatever
                                          // holds then.
                                          auto settings = safe->remote.getSettings();
                                          const auto text = safe->prompt->getTextEditorContents("value");
                                          const bool usable =
                                              port ? takePort(text, settings) : takeAddress(text, settings);
                                          // Cancel, or text that is no port or address, closes the
                                          // prompt with the settings unchanged.
                                          if (result == 1 && usable)
                                              safe->remote.setSettings(settings);
                                          safe->prompt.reset();
                                          safe->refresh();
                                      }));
}

void OscSettingsButton::refresh()
{
    // dontSendNotification keeps the refresh from notifying the button's listeners.
    setToggleState(remote.isListening(), juce::dontSendNotification);
    setTooltip("OSC remote control: " + remote.getStatus());
}
