/*
 * Writes the OSC settings as optional attributes and reads them back with checks. Each field falls
 * back to the OscSettings default on its own when its attribute is missing or unusable.
 */
#include "remote/OscSettingsState.h"

#include "remote/OscPeer.h"

namespace
{
constexpr const char* enabledAttribute = "osc";
constexpr const char* portAttribute = "oscPort";
constexpr const char* addressAttribute = "oscAddress";
} // namespace

void OscSettingsState::write(const OscSettings& settings, juce::XmlElement& playlistElement)
{
    const OscSettings defaults;
    // Off writes nothing; read treats a missing attribute as off.
    if (settings.enabled)
        playlistElement.setAttribute(enabledAttribute, "1");
    if (settings.port != defaults.port)
        playlistElement.setAttribute(portAttribute, juce::String(settings.port));
    if (settings.bindAddress != defaults.bindAddress)
        playlistElement.setAttribute(addressAttribute, settings.bindAddress);
}

OscSettings OscSettingsState::read(const juce::XmlElement& playlistElement)
{
    OscSettings settings;
    settings.enabled = playlistElement.getStringAttribute(enabledAttribute) == "1";

    const auto portText = playlistElement.getStringAttribute(portAttribute).trim();
    const auto port = portText.getLargeIntValue();
    // Example: "9001" sets 9001, while "0", "65536", "-1", "+80" or "12a" keep 9000. The
    // digits-only and length checks stop getLargeIntValue from taking a number out of text that is
    // only partly numeric.
    if (portText.containsOnly("0123456789") && portText.length() <= 5 && port >= 1 && port <= 65535)
        settings.port = (int)port;

    // Only a numeric address: a name would have to be looked up when the project opens.
    const auto address = playlistElement.getStringAttribute(addressAttribute).trim();
    // Port 0 here only tests the text. A host name or garbled text keeps the default address.
    if (OscPeer::fromNumeric(address.toRawUTF8(), 0).isValid())
        settings.bindAddress = address;
    return settings;
}
