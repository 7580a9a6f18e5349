#include "WindowTestSupport.h"

#include "common/PluginFolder.h"
#include "editor/CountdownWarningSetting.h"
#include "support/ProcessorRig.h"

#include <gtest/gtest.h>

#include <iostream>

namespace
{
int warningPixels(const juce::Image& image, juce::Rectangle<int> area)
{
    return pixels::countPixels(
        image, area,
        [](juce::Colour c) { return pixels::closeTo(c, juce::Colour(CountdownDisplay::warningArgb), 8); });
}

std::unique_ptr<ReelboxEditor> openEditor(ReelboxProcessor& processor)
{
    return std::make_unique<ReelboxEditor>(processor, std::make_unique<windowtest::FakeEditorDialogs>(
                                                          std::make_shared<windowtest::DialogLog>()));
}

void saveEvidence(const juce::Image& image, const char* name)
{
    const auto folder = pixels::evidenceFolder();
    folder.createDirectory();
    const auto file = folder.getChildFile(name);
    EXPECT_TRUE(pixels::savePng(image, file));
    std::cout << "evidence: " << file.getFullPathName() << std::endl;
}
} // namespace

// The user's road: a playing track in a real processor, the editor open on it. Its timer shows the
// time left from the position the player published, the list's end one gap and one track later,
// and the warning colour once the track is in its last ten seconds.
TEST(EditorCountdown, AnEditorOnAPlayingProcessorShowsTheTimeLeftAndWarnsInTheLastSeconds)
{
    // 441 frames a block: 100 blocks are one second.
    ProcessorRig rig(441);
    rig.addTrack(0, 12 * 44100);
    rig.addTrack(1, 2 * 44100);
    rig.engine.getGapSeconds() = 1.0f;
    rig.processor.selectTrack(0);
    rig.engine.togglePlay();
    rig.renderBlocks(100);

    auto editor = openEditor(rig.processor);
    auto& display = editor->getCountdownDisplay();
    const auto before = juce::Time::getCurrentTime();
    editor->timerCallback();
    const auto after = juce::Time::getCurrentTime();
    EXPECT_EQ(display.getText(CountdownDisplay::trackField), "-0:11.0");
    // 11 s, the gap of 1 s, and the second track's 2 s.
    EXPECT_EQ(display.getText(CountdownDisplay::stopField), "-0:14.0");
    EXPECT_EQ(display.getCaption(CountdownDisplay::stopField), "TO END");
    const auto clockText = display.getText(CountdownDisplay::clockField);
    EXPECT_TRUE(clockText == CountdownDisplay::formatClockTime(before, 14.0) ||
                clockText == CountdownDisplay::formatClockTime(after, 14.0))
        << clockText;
    EXPECT_EQ(display.getWarningSeconds(), 10);

    const auto trackArea = display.getValueArea(CountdownDisplay::trackField) + display.getPosition();
    const auto normal = editor->createComponentSnapshot(editor->getLocalBounds());
    EXPECT_EQ(warningPixels(normal, trackArea), 0);
    EXPECT_GT(pixels::strongestContrast(normal, trackArea, juce::Colour(CountdownDisplay::backgroundArgb)),
              4.5);
    saveEvidence(normal, "countdown-normal.png");

    rig.renderBlocks(200);
    editor->timerCallback();
    EXPECT_EQ(display.getText(CountdownDisplay::trackField), "-0:09.0");
    EXPECT_EQ(display.getText(CountdownDisplay::stopField), "-0:12.0");
    const auto warning = editor->createComponentSnapshot(editor->getLocalBounds());
    EXPECT_GT(warningPixels(warning, trackArea), 100);
    saveEvidence(warning, "countdown-warning.png");
}

// The warning time chosen in the strip's menu is kept in the editor's ".config" for the next window;
// a config from before the countdown (without it) gives 10 seconds.
TEST(EditorCountdown, TheWarningTimeChosenIsKeptForTheNextWindowAndAnOlderConfigGivesTen)
{
    windowtest::EditorRig rig;
    rig.editor.reset();
    const auto config = PluginFolder::getConfigFile();
    config.getParentDirectory().createDirectory();
    ASSERT_TRUE(config.replaceWithText("<config LastUsedPath=\"/music\"/>"));
    rig.open();
    EXPECT_EQ(rig.editor->getCountdownDisplay().getWarningSeconds(), 10);

    rig.editor->getCountdownDisplay().chooseWarningSeconds(0);
    rig.editor.reset();
    const auto saved = juce::parseXML(config);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->getStringAttribute(CountdownWarningSetting::attributeName), "0");
    EXPECT_EQ(saved->getStringAttribute("LastUsedPath"), "/music");

    rig.open();
    auto& display = rig.editor->getCountdownDisplay();
    EXPECT_EQ(display.getWarningSeconds(), 0);
    display.show({true, 3.0, 3.0, ShowCountdown::StopKind::listEnd}, true);
    EXPECT_FALSE(display.isWarning());
}
