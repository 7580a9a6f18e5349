#include "WindowTestSupport.h"

#include "common/PluginFolder.h"
#include "editor/DamagedStoreNotice.h"
#include "support/FileFixtures.h"
#include "support/PixelChecks.h"

#include <gtest/gtest.h>

#include <optional>

using windowtest::EditorRig;

// The user hears of a damaged data.xml from the editor: a line above the table says where the old
// file went, and only when the processor's store moved one aside.
TEST(DamagedStoreNotice, ShowsAboveTheTableWhereTheDamagedStoreWent)
{
    const auto store = PluginFolder::getSettingsStoreFile();
    const juce::Colour noticeGround(DamagedStoreNotice::backgroundArgb);
    const juce::Colour noticeText(DamagedStoreNotice::textArgb);

    struct Case
    {
        const char* name;
        std::optional<juce::String> storeText;
        bool moved;
    };
    const Case cases[] = {
        {"no store", std::nullopt, false},
        {"a sound store", juce::String("<data><k cue=\"1\"/></data>"), false},
        {"a store that mentions a DOCTYPE in a comment", juce::String("<data><!-- <!DOCTYPE x> --></data>"),
         false},
        {"a damaged store", juce::String("<data><k cue=\"1"), true},
        {"an unsafe store", juce::String("<!DOCTYPE data SYSTEM \"/dev/zero\"><data/>"), true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        store.getParentDirectory().deleteRecursively();
        if (c.storeText.has_value())
        {
            ASSERT_TRUE(store.getParentDirectory().createDirectory());
            ASSERT_TRUE(store.replaceWithText(*c.storeText));
        }

        EditorRig rig;
        auto& editor = *rig.editor;
        auto& notice = editor.getDamagedStoreNotice();
        const auto movedTo = rig.processor.getSettingsStore().getMovedAsideFile();
        ASSERT_EQ(movedTo != juce::File(), c.moved);
        EXPECT_EQ(notice.isVisible(), c.moved);

        const auto w = editor.getWidth();
        const auto h = editor.getHeight();
        const auto noticeHeight = c.moved ? DamagedStoreNotice::height : 0;
        // The table's space, cut to whole rows (20 pixels) below its header and outline (24).
        const auto tableHeight = (h - 310 - noticeHeight - 24) / 20 * 20 + 24;
        EXPECT_EQ(editor.getPlaylistTable().getBounds(),
                  juce::Rectangle<int>(4, 38 + noticeHeight, w - 8, tableHeight));

        const auto image = editor.createComponentSnapshot(editor.getLocalBounds());
        const juce::Rectangle<int> strip(4, 38, w - 8, DamagedStoreNotice::height);
        const auto ground = pixels::countPixels(
            image, strip, [&](juce::Colour colour) { return pixels::closeTo(colour, noticeGround, 4); });
        const auto text = pixels::countPixels(
            image, strip, [&](juce::Colour colour) { return pixels::closeTo(colour, noticeText, 40); });
        if (!c.moved)
        {
            EXPECT_EQ(ground, 0);
            continue;
        }

        EXPECT_EQ(notice.getText(), "data.xml was damaged and was moved to " + movedTo.getFullPathName() +
                                        "; a new one was started");
        EXPECT_EQ(movedTo.loadFileAsString(), *c.storeText);
        // A line of text on the notice's own ground, across the table's width.
        EXPECT_GT(ground, strip.getWidth() * strip.getHeight() / 3);
        EXPECT_GT(text, 100);
    }
    store.getParentDirectory().deleteRecursively();
}

TEST(DamagedStoreNotice, IsDueForACopyNotYetDismissed)
{
    const juce::File copy("/home/u/.config/ZelvarLabs/Reelbox/data.damaged-20261214-120000.xml");
    struct Case
    {
        const char* name;
        juce::File movedTo;
        juce::String dismissed;
        bool due;
    };
    const Case cases[] = {
        {"nothing moved", juce::File(), {}, false},
        {"nothing moved, an old dismissal", juce::File(), copy.getFullPathName(), false},
        {"moved, never dismissed", copy, {}, true},
        {"moved, this copy dismissed", copy, copy.getFullPathName(), false},
        {"moved, an older copy dismissed", copy,
         "/home/u/.config/ZelvarLabs/Reelbox/data.damaged-20261101-090000.xml", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DamagedStoreNotice::isDue(c.movedTo, c.dismissed), c.due) << c.name;
}

// The user closes the notice: the table takes its line back, another window of the same session
// does not show it again, and only a store damaged anew brings it back.
TEST(DamagedStoreNotice, ClosedStaysClosedUntilTheStoreIsDamagedAgain)
{
    const auto store = PluginFolder::getSettingsStoreFile();
    const auto damage = [&store]
    {
        ASSERT_TRUE(store.getParentDirectory().createDirectory());
        ASSERT_TRUE(store.replaceWithText("<data><k cue=\"1"));
    };
    const juce::Colour noticeGround(DamagedStoreNotice::backgroundArgb);
    const auto groundPixels = [&noticeGround](ReelboxEditor& editor)
    {
        const auto image = editor.createComponentSnapshot(editor.getLocalBounds());
        return pixels::countPixels(image, {4, 38, editor.getWidth() - 8, DamagedStoreNotice::height},
                                   [&](juce::Colour c) { return pixels::closeTo(c, noticeGround, 4); });
    };
    store.getParentDirectory().deleteRecursively();
    damage();

    {
        EditorRig rig;
        auto& notice = rig.editor->getDamagedStoreNotice();
        ASSERT_TRUE(notice.isVisible());
        auto& close = notice.getCloseButton();
        ASSERT_TRUE(close.isVisible());
        EXPECT_TRUE(notice.getLocalBounds().contains(close.getBounds())) << close.getBounds().toString();
        close.triggerClick();
        ASSERT_TRUE(windowtest::pumpMessagesUntil([&notice] { return !notice.isVisible(); }, 5000));
        EXPECT_EQ(rig.editor->getPlaylistTable().getY(), 38);
        EXPECT_EQ(groundPixels(*rig.editor), 0);

        // Another window on the same processor, whose store still names the same copy.
        rig.editor.reset();
        rig.open();
        EXPECT_FALSE(rig.editor->getDamagedStoreNotice().isVisible());
        EXPECT_EQ(groundPixels(*rig.editor), 0);
    }

    // A new session whose store is damaged again moves another copy aside: the notice is back. (The
    // copies are named by the second.)
    juce::Thread::sleep(1100);
    damage();
    ReelboxProcessor processor;
    ASSERT_NE(processor.getSettingsStore().getMovedAsideFile(), juce::File());
    ReelboxEditor editor(processor, std::make_unique<windowtest::FakeEditorDialogs>(
                                        std::make_shared<windowtest::DialogLog>()));
    EXPECT_TRUE(editor.getDamagedStoreNotice().isVisible());
    EXPECT_GT(groundPixels(editor), 100);
    store.getParentDirectory().deleteRecursively();
}
