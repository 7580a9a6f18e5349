#include "EditorTestSupport.h"
#include "PretendWindow.h"
#include "WindowTestSupport.h"

#include "editor/OnScreenConstrainer.h"

#include <gtest/gtest.h>

TEST(OnScreenConstrainer, TheEditorGrowsByTheRoomRightOfAndBelowTheWindow)
{
    struct Case
    {
        const char* name;
        juce::Rectangle<int> userArea, window;
        juce::Point<int> editor, largest;
    };
    const juce::Point<int> smallest(700, 400);
    const Case cases[] = {
        {"room on both sides", {0, 0, 2560, 1600}, {100, 50, 816, 533}, {800, 500}, {2444, 1517}},
        {"at the edges already", {0, 0, 2560, 1600}, {0, 0, 2560, 1600}, {2544, 1567}, {2544, 1567}},
        // The case users met: the window's frame 8 and 9 pixels past the screen's edges.
        {"past the edges", {0, 0, 2560, 1600}, {0, 0, 2568, 1609}, {2552, 1576}, {2544, 1567}},
        {"a panel at the top", {0, 32, 2560, 1568}, {0, 32, 1016, 533}, {1000, 500}, {2544, 1535}},
        {"on the second screen", {2560, 0, 1920, 1080}, {3000, 100, 816, 533}, {800, 500}, {1464, 947}},
        {"no room: the smallest size", {0, 0, 1280, 720}, {900, 500, 816, 533}, {800, 500}, smallest},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OnScreenConstrainer::largestEditorSize(c.userArea, c.window, c.editor, smallest), c.largest)
            << c.name;
}

// The user drags the editor's corner far past the screen's bottom-right corner: the window, frame
// and all, stops at the edges of the screen's user area, with the editor's corner inside it.
TEST(OnScreenConstrainer, ACornerDragStopsTheWindowAtTheScreensEdges)
{
    const PretendMonitor screen({0, 0, 2560, 1600}, {0, 0, 2560, 1570});
    windowtest::EditorRig rig;
    auto& editor = *rig.editor;
    pretendwindow::PretendWindow window;
    window.setUsingNativeTitleBar(true);
    window.show(editor);
    window.peer().frame = {27, 8, 9, 8};
    window.setTopLeftPosition(40, 60);

    // What the resize corner does with a drag far past the screen's corner, step by step.
    auto& constrainer = editor.getSizeConstrainer();
    for (const auto& size :
         {juce::Point<int>(1500, 900), juce::Point<int>(2600, 1700), juce::Point<int>(4000, 3000)})
        constrainer.setBoundsForComponent(&editor, editor.getBounds().withSize(size.x, size.y), false, false,
                                          true, true);

    auto& corner = editor.getResizeCorner();
    const auto outer = window.peer().frame.addedTo(window.getScreenBounds());
    EXPECT_EQ(outer.getRight(), 2560) << outer.toString();
    EXPECT_EQ(outer.getBottom(), 1570) << outer.toString();
    EXPECT_TRUE(juce::Rectangle<int>(0, 0, 2560, 1570).contains(editor.getScreenBounds()))
        << editor.getScreenBounds().toString();
    EXPECT_TRUE(juce::Rectangle<int>(0, 0, 2560, 1570).contains(corner.getScreenBounds()));
    window.clearContentComponent();
}
