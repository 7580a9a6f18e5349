/*
 * Checks that OscSettingsState::write leaves a default OscSettings off the element entirely and
 * puts exactly the osc, oscPort and oscAddress attributes on it otherwise, that read returns what
 * write stored, and that damaged attribute values read back as a default OscSettings.
 */
#include "remote/OscSettingsState.h"

#include <gtest/gtest.h>

// The OSC settings in the state chunk's playlist element: written only when not default, read back,
// and anything unusable read as the default (old projects: off).
namespace
{
TEST(OscSettingsState, WritesOnlyWhatDiffersAndReadsItBack)
{
    juce::XmlElement plain("playlist");
    OscSettingsState::write(OscSettings(), plain);
    // With no attributes written, a project saved with the defaults looks the same as one that
    // never had OSC settings.
    EXPECT_EQ(plain.getNumAttributes(), 0);
    EXPECT_FALSE(OscSettingsState::read(plain).enabled);

    OscSettings on;
    on.enabled = true;
    on.port = 9123;
    on.bindAddress = "0.0.0.0";
    juce::XmlElement element("playlist");
    OscSettingsState::write(on, element);
    // The exact string fixes the attribute names, their order and the enabled flag written as "1",
    // so renaming or reordering them in write breaks this expectation.
    EXPECT_EQ(element.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()),
              "<playlist osc=\"1\" oscPort=\"9123\" oscAddress=\"0.0.0.0\"/>");
    EXPECT_EQ(OscSettingsState::read(element), on);
}

TEST(OscSettingsState, UnusableValuesReadAsTheDefaults)
{
    // Each string mixes kinds of damage: a flag other than "1", a port of 0, above 65535,
    // negative, non-numeric or padded with zeros, and an address that is a host name, empty,
    // followed by extra text or with an octet above 255.
    const char* const damaged[] = {
        R"(<playlist osc="yes" oscPort="0" oscAddress="example.org"/>)",
        R"(<playlist osc="true" oscPort="65536" oscAddress=""/>)",
        R"(<playlist osc="" oscPort="-1" oscAddress="127.0.0.1; rm"/>)",
        R"(<playlist oscPort="90x0" oscAddress="999.0.0.1"/>)",
        R"(<playlist oscPort="00000000009000000"/>)",
    };
    for (const auto* text : damaged)
    {
        const auto element = juce::parseXML(text);
        ASSERT_NE(element, nullptr);
        // The whole result must equal a default OscSettings, and `<< text` names the string that
        // failed.
        EXPECT_EQ(OscSettingsState::read(*element), OscSettings()) << text;
    }
}
} // namespace
