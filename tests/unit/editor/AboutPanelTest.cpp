#include "editor/AboutPanel.h"
#include "editor/WaveformPointMenu.h"

#include <gtest/gtest.h>

// The about panel's right-click line names every point the waveform's menu sets at the clicked time.
TEST(AboutPanelText, TheRightClickLineNamesEveryPointOfTheWaveformMenu)
{
    juce::StringArray lines;
    lines.addLines(AboutPanel::getShortcutsText());
    juce::String line;
    for (const auto& candidate : lines)
        if (candidate.startsWith("Right-click on the waveform"))
            line = candidate.toLowerCase();
    ASSERT_TRUE(line.isNotEmpty());
    juce::StringArray words;
    words.addTokens(line.replaceCharacters(",:;", "   "), " ", "");

    const auto menu = WaveformPointMenu::createMenu(false);
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.itemID < WaveformPointMenu::cueItem || item.itemID > WaveformPointMenu::fadeOutItem)
            continue;
        const auto name = item.text.toLowerCase();
        // One-word names ("a", "b") as whole words, the others as they stand.
        EXPECT_TRUE(name.containsChar(' ') ? line.contains(name) : words.contains(name)) << name;
    }
}
