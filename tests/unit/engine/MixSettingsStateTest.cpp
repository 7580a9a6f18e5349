#include "engine/MixSettingsState.h"

#include <gtest/gtest.h>

TEST(MixSettingsState, WritesOnlyWhatIsOnAndReadsItBack)
{
    MixSettings on;
    on.crossfadeSeconds = 2.5f;
    on.targetEnabled = true;
    on.targetLufs = -18.0f;
    juce::XmlElement element("playlist");
    MixSettingsState::write(on, element);
    EXPECT_EQ(element.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()),
              "<playlist crossfade=\"2.5\" target=\"-18\"/>");

    MixSettings read;
    MixSettingsState::read(element, read);
    EXPECT_EQ(read.crossfadeSeconds.load(), 2.5f);
    EXPECT_TRUE(read.targetEnabled.load());
    EXPECT_EQ(read.targetLufs.load(), -18.0f);

    // Off by default: nothing is written.
    juce::XmlElement plain("playlist");
    MixSettingsState::write(MixSettings(), plain);
    EXPECT_EQ(plain.getNumAttributes(), 0);
}

TEST(MixSettingsState, AbsentOrUnusableValuesReadAsOff)
{
    struct Case
    {
        const char* crossfade;
        const char* target;
        float expectedCrossfade;
        bool expectedTarget;
    };
    const Case cases[] = {
        {nullptr, nullptr, 0.0f, false}, {"-3", "3", 0.0f, false},     {"nan", "nan", 0.0f, false},
        {"1e30", "-1e30", 60.0f, false}, {"100", "-80", 60.0f, false}, {"abc", "-0", 0.0f, false},
        {"0.5", "-23", 0.5f, true},
    };
    for (const auto& c : cases)
    {
        juce::XmlElement element("playlist");
        if (c.crossfade != nullptr)
            element.setAttribute("crossfade", c.crossfade);
        if (c.target != nullptr)
            element.setAttribute("target", c.target);
        MixSettings mix;
        mix.crossfadeSeconds = 9.0f;
        mix.targetEnabled = true;
        MixSettingsState::read(element, mix);
        EXPECT_EQ(mix.crossfadeSeconds.load(), c.expectedCrossfade) << element.toString();
        EXPECT_EQ(mix.targetEnabled.load(), c.expectedTarget) << element.toString();
    }
}
