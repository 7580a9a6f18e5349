#include "EditorTestSupport.h"
#include "WindowTestSupport.h"

#include "editor/DisplayRefreshFallback.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

using windowtest::EditorRig;

namespace
{
// The pointer over `target` (no button down).
juce::MouseEvent pointerAt(juce::Component& target, juce::Point<float> position)
{
    return editortest::mouseEvent(target, position, position);
}
} // namespace

// A tooltip window polls the pointer for as long as it exists; an editor nobody points at has none.
TEST(EditorTooltips, TheTooltipWindowIsThereOnlyWhileThePointerIsOverTheEditor)
{
    EditorRig rig;
    auto& editor = *rig.editor;
    auto& tooltips = editor.getHoverTooltips();
    EXPECT_FALSE(tooltips.hasWindow()) << "nobody points at a new editor";

    auto& button = editor.getCommandButton(ReelboxEditor::addFileCommand);
    auto& table = editor.getPlaylistTable();
    tooltips.mouseEnter(pointerAt(button, button.getLocalBounds().getCentre().toFloat()));
    ASSERT_TRUE(tooltips.hasWindow());
    EXPECT_EQ(editor.getTooltipWindow().getParentComponent(), &editor);

    // From the button to the table: the pointer leaves one child for another inside the editor.
    const auto onTable = button.getLocalPoint(&table, table.getLocalBounds().getCentre()).toFloat();
    tooltips.mouseExit(pointerAt(button, onTable));
    windowtest::pumpMessagesUntil([] { return false; }, 50);
    EXPECT_TRUE(tooltips.hasWindow()) << "still over the editor";

    const auto outside =
        button.getLocalPoint(&editor, juce::Point<int>(-20, editor.getHeight() + 20)).toFloat();
    tooltips.mouseExit(pointerAt(table, table.getLocalPoint(&button, outside)));
    EXPECT_TRUE(windowtest::pumpMessagesUntil([&tooltips] { return !tooltips.hasWindow(); }, 2000))
        << "the pointer left the editor";

    tooltips.mouseEnter(pointerAt(editor, {5.0f, 5.0f}));
    EXPECT_TRUE(tooltips.hasWindow()) << "and comes back";
}

// JUCE paces a window's repaints at its display's refresh rate, and at 100 Hz where there is none.
TEST(DisplayRefreshFallback, DisplaysWithoutAUsableRateAreToldSixtyHertzAndOthersKeepTheirs)
{
    auto& displays = const_cast<juce::Displays&>(juce::Desktop::getInstance().getDisplays());
    const auto saved = displays.displays;

    struct Case
    {
        std::optional<double> reported;
        double expected;
    };
    const Case cases[] = {
        {std::nullopt, 60.0},                             // no mode
        {std::numeric_limits<double>::quiet_NaN(), 60.0}, // Xvfb: a dot clock and totals of 0
        {0.0, 60.0},                                      // VNC servers seen asking for 0
        {0.4, 60.0},                                      // rounds to 0 in JUCE
        {59.94, 59.94},
        {144.0, 144.0},
    };
    displays.displays.clear();
    for (const auto& c : cases)
    {
        juce::Displays::Display display;
        display.totalArea = display.userArea = {0, 0, 800, 600};
        display.verticalFrequencyHz = c.reported;
        displays.displays.add(display);
    }

    DisplayRefreshFallback::apply();

    for (int i = 0; i < (int)std::size(cases); ++i)
    {
        const auto rate = displays.displays[i].verticalFrequencyHz;
        ASSERT_TRUE(rate.has_value()) << "display " << i;
        EXPECT_DOUBLE_EQ(*rate, cases[i].expected) << "display " << i;
    }
    displays.displays = saved;
}
