// What a user runs into in a day of use: keys after clicks, clicks as a scan finishes, drops on the
// waveform, the info box after CLEAR.
#include "EditorTestSupport.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using windowtest::EditorRig;
using windowtest::pumpMessagesUntil;
using windowtest::waitForScan;
using Command = ReelboxEditor::Command;

namespace
{
void collectButtons(juce::Component& parent, std::vector<juce::Button*>& buttons)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*>(child))
            buttons.push_back(button);
        collectButtons(*child, buttons);
    }
}

// The component that holds the keyboard focus after a click on `clicked`, by the framework's rule
// (Component::internalMouseDown): it takes the focus when a click may give it, else the focus stays.
juce::Component* focusAfterClickOn(juce::Component& clicked, juce::Component* focused)
{
    return clicked.getMouseClickGrabsKeyboardFocus() && clicked.getWantsKeyboardFocus() ? &clicked : focused;
}

// A key as the window delivers it: to the focused component, then up its parents, each one's key
// listeners (the editor listens to itself) before its own keyPressed.
bool deliverKey(ReelboxEditor& editor, juce::Component* focused, const juce::KeyPress& key)
{
    for (auto* target = focused; target != nullptr; target = target->getParentComponent())
    {
        if (target == &editor && editor.keyPressed(key, focused))
            return true;
        if (target->keyPressed(key))
            return true;
    }
    return false;
}

struct ClickCounter : juce::Button::Listener
{
    void buttonClicked(juce::Button*) override { ++clicks; }
    int clicks = 0;
};

juce::String zeroTimes()
{
    return "POS: 00:00:000\nLEN: 00:00:000\nCUE: 00:00:000\n  A: 00:00:000\n  B: 00:00:000";
}
} // namespace

// Return after a click on LOOP toggled the loop again: no button keeps the focus, and Space, F9
// and F10 reach the editor whatever was clicked last.
TEST(EditorKeys, ReturnClicksNoButtonAndTheShortcutsWorkAfterAnyClick)
{
    EditorRig rig;
    // Presses in a row: the guard against a double press (tested on its own) is off.
    rig.processor.getEngine().getShowSettings().goWindowMs = 0.0f;
    rig.addTrack("a.wav");
    auto& editor = *rig.editor;
    std::vector<juce::Button*> buttons;
    collectButtons(editor, buttons);
    ASSERT_GE(buttons.size(), 13u) << "seven commands, six transport buttons, Cancel and OK";

    ClickCounter counter;
    for (auto* button : buttons)
        button->addListener(&counter);
    for (auto* button : buttons)
    {
        SCOPED_TRACE(button->getName() + " " + button->getButtonText());
        auto* focused = focusAfterClickOn(*button, &editor);
        counter.clicks = 0;
        deliverKey(editor, focused, juce::KeyPress(juce::KeyPress::returnKey));
        // A button answers Return with an asynchronous click.
        pumpMessagesUntil([] { return false; }, 30);
        EXPECT_EQ(counter.clicks, 0);

        const auto stopped = rig.processor.stopped.load();
        const auto looping = rig.processor.looping.load();
        EXPECT_TRUE(deliverKey(editor, focused, juce::KeyPress(juce::KeyPress::spaceKey)));
        EXPECT_TRUE(deliverKey(editor, focused, juce::KeyPress(juce::KeyPress::F9Key)));
        EXPECT_NE(rig.processor.stopped.load(), stopped);
        EXPECT_NE(rig.processor.looping.load(), looping);
    }
    for (auto* button : buttons)
        button->removeListener(&counter);
}

// The TARGET and XFADE knobs never take the keyboard focus: after one is turned with the mouse,
// Space, F9 and F10 still reach the editor.
TEST(EditorKeys, TheShortcutsWorkAfterTheMixKnobsAreTurned)
{
    EditorRig rig;
    // Presses in a row: the guard against a double press (tested on its own) is off.
    rig.processor.getEngine().getShowSettings().goWindowMs = 0.0f;
    auto* entry = rig.addTrack("a.wav");
    auto& editor = *rig.editor;
    entry->setCue(0.5f);
    for (const auto* name : {"targetSlider", "crossfadeSlider"})
    {
        SCOPED_TRACE(name);
        auto* knob =
            dynamic_cast<juce::Slider*>(editortest::findChildNamed(editor.getTransportPanel(), name));
        ASSERT_NE(knob, nullptr);
        auto* focused = focusAfterClickOn(*knob, &editor);
        EXPECT_EQ(focused, &editor) << "a click leaves the focus where it was";
        EXPECT_FALSE(knob->getWantsKeyboardFocus()) << "nor does Tab bring it to the knob";
        knob->setValue(knob->getMaximum(), juce::sendNotificationSync);

        const auto stopped = rig.processor.stopped.load();
        const auto looping = rig.processor.looping.load();
        EXPECT_TRUE(deliverKey(editor, focused, juce::KeyPress(juce::KeyPress::spaceKey)));
        EXPECT_TRUE(deliverKey(editor, focused, juce::KeyPress(juce::KeyPress::F9Key)));
        EXPECT_NE(rig.processor.stopped.load(), stopped);
        EXPECT_NE(rig.processor.looping.load(), looping);
        rig.processor.setEntryPosition(entry, 1.5f);
        EXPECT_TRUE(deliverKey(editor, focused, juce::KeyPress(juce::KeyPress::F10Key)));
        EXPECT_FLOAT_EQ(entry->getPosition(), 0.5f);
    }
}

// The scan box vanishes when the scan is over; a click meant for its Cancel button at that moment
// must not land on the table behind it and make another track current.
TEST(ScanBox, ItsAreaSwallowsClicksForAMomentAfterTheScanIsOver)
{
    EditorRig rig;
    auto& editor = *rig.editor;
    // Tall enough for the table to lie behind the box's Cancel button.
    editor.setSize(800, 700);
    editor.setVisible(true);
    for (int i = 0; i < 3; ++i)
        rig.writeTrack("tree/t" + juce::String(i) + ".wav", 0.05);
    rig.addTrack("current.wav");
    rig.processor.selectTrack(0);

    auto& box = editor.getScanProgressWindow();
    auto& cancel = box.getCancelButton();
    const auto cancelCentre = editor.getLocalPoint(&cancel, cancel.getLocalBounds().getCentre());
    auto* table = &editor.getPlaylistTable();
    ASSERT_TRUE(table->getBounds().contains(cancelCentre));

    rig.click(Command::addPathCommand);
    rig.dialogs->answerFile(rig.folder.file("tree"));
    ASSERT_TRUE(box.isVisible());
    ASSERT_TRUE(waitForScan(rig.processor));
    ASSERT_TRUE(pumpMessagesUntil([&box] { return box.isGuardingClicks(); }));

    // Gone from sight, still taking the click.
    EXPECT_FALSE(cancel.isVisible());
    EXPECT_EQ(editor.getComponentAt(cancelCentre), &box);
    const auto image = editor.createComponentSnapshot(box.getBounds());
    const auto behind = editor.getPlaylistTable().createComponentSnapshot(
        box.getBounds().translated(-table->getX(), -table->getY()));
    EXPECT_EQ(image.getPixelAt(box.getWidth() / 2, box.getHeight() / 2),
              behind.getPixelAt(box.getWidth() / 2, box.getHeight() / 2))
        << "the box draws nothing any more";

    ASSERT_TRUE(pumpMessagesUntil([&box] { return !box.isVisible(); }, 3000));
    EXPECT_TRUE(table->isParentOf(editor.getComponentAt(cancelCentre)) ||
                editor.getComponentAt(cancelCentre) == table);
    EXPECT_EQ(rig.processor.getCurrentIndex(), 0);
}

// A file dropped on the waveform is added as a drop on the table adds it, and shown and made
// current when the playlist was empty.
TEST(WaveformDrops, AddFilesLikeTheTableAndMakeTheFirstCurrentInAnEmptyPlaylist)
{
    EditorRig rig;
    auto& view = rig.editor->getWaveformView();
    const auto first = rig.writeTrack("first.wav");
    const auto second = rig.writeTrack("second.wav");
    const auto notes = rig.folder.file("notes.txt");
    ASSERT_TRUE(notes.replaceWithText("text"));

    EXPECT_TRUE(view.isInterestedInFileDrag({first.getFullPathName()}));
    EXPECT_TRUE(view.isInterestedInFileDrag({rig.folder.folder.getFullPathName()}));
    EXPECT_FALSE(view.isInterestedInFileDrag({notes.getFullPathName()}));

    // Dropped files are read by the background job; the editor's timer shows what it added.
    view.filesDropped({first.getFullPathName()}, 10, 10);
    ASSERT_TRUE(windowtest::waitForScan(rig.processor));
    rig.editor->timerCallback();
    ASSERT_EQ(rig.playlistPaths(), juce::StringArray(first.getFullPathName()));
    EXPECT_EQ(rig.processor.getCurrentIndex(), 0);
    EXPECT_EQ(view.getEntry(), rig.processor.getEntry(0));
    EXPECT_EQ(rig.editor->getTransportPanel().getCurrentEntry(), rig.processor.getEntry(0));
    EXPECT_TRUE(windowtest::tableHasRow(rig.editor->getPlaylistTable(), 0));

    // Into a playlist that has tracks, the drop only appends.
    view.filesDropped({second.getFullPathName()}, 10, 10);
    ASSERT_TRUE(windowtest::waitForScan(rig.processor));
    rig.editor->timerCallback();
    EXPECT_EQ(rig.processor.getNumEntries(), 2);
    EXPECT_EQ(rig.processor.getCurrentIndex(), 0);
    EXPECT_EQ(view.getEntry(), rig.processor.getEntry(0));
}

// After CLEAR the info box shows no times of the track that is gone.
TEST(ClearCommand, TheInfoBoxShowsZeros)
{
    EditorRig rig;
    auto* entry = rig.addTrack("a.wav", 2.0);
    entry->setCue(1.5f);
    rig.processor.selectTrack(0);
    rig.editor->timerCallback();
    auto* info = dynamic_cast<juce::Label*>(
        editortest::findChildNamed(rig.editor->getTransportPanel(), "playInfoLabel"));
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->getText(), zeroTimes());

    rig.click(Command::clearCommand);
    rig.editor->timerCallback();
    EXPECT_EQ(info->getText(), zeroTimes());

    // And a LOAD of fewer tracks than the index CLEAR kept shows none of them as current.
    for (int i = 0; i < 3; ++i)
        rig.addTrack("b" + juce::String(i) + ".wav");
    rig.processor.selectTrack(2);
    rig.click(Command::clearCommand);
    rig.addTrack("c.wav");
    rig.editor->timerCallback();
    EXPECT_EQ(rig.editor->getLastTrackIndex(), -1);
    EXPECT_EQ(info->getText(), zeroTimes());
}

using editortest::RepaintCounter;

// A paused track on screen costs nothing to draw: the timers repaint only what has changed (the
// waveform view once repainted every 25 ms).
TEST(IdleWindow, APausedTrackIsNotRepaintedUntilSomethingChanges)
{
    EditorRig rig;
    auto* entry = rig.addTrack("a.wav", 30.0);
    rig.processor.selectTrack(0);
    auto& editor = *rig.editor;
    editor.setVisible(true);
    editor.timerCallback();
    auto& view = editor.getWaveformView();
    ASSERT_EQ(view.getEntry(), entry);
    ASSERT_TRUE(pumpMessagesUntil([&view] { return view.getThumbnail().isFullyLoaded(); }));
    pumpMessagesUntil([] { return false; }, 100);

    auto* counter = new RepaintCounter();
    editor.setCachedComponentImage(counter);
    // Setting it repaints once.
    counter->repaints = 0;
    for (int tick = 0; tick < 40; ++tick)
    {
        view.timerCallback();
        if (tick % 8 == 0)
            editor.timerCallback();
    }
    EXPECT_EQ(counter->repaints, 0);

    // A change is drawn.
    rig.processor.setEntryPosition(entry, 12.0f);
    view.timerCallback();
    EXPECT_GT(counter->repaints, 0);
    editor.setCachedComponentImage(nullptr);
}

// A current track whose file goes missing (or comes back) has its row redrawn by the next timer
// tick; without a change the row is left alone.
TEST(EditorTimer, RedrawsTheCurrentRowWhenItsFileGoesMissingOrComesBack)
{
    EditorRig rig;
    rig.addTrack("a.wav");
    const auto file = rig.writeTrack("b.wav", 2.0);
    rig.processor.addFile(file);
    rig.processor.selectTrack(1);
    auto& editor = *rig.editor;
    editor.setVisible(true);
    editor.timerCallback();

    auto& table = editor.getPlaylistTable();
    auto* counter = new RepaintCounter();
    table.setCachedComponentImage(counter);
    counter->repaints = 0;

    editor.timerCallback();
    EXPECT_EQ(counter->repaints, 0);
    ASSERT_TRUE(file.deleteFile());
    editor.timerCallback();
    EXPECT_GT(counter->repaints, 0);
    counter->repaints = 0;
    editor.timerCallback();
    EXPECT_EQ(counter->repaints, 0);
    rig.writeTrack("b.wav", 2.0);
    editor.timerCallback();
    EXPECT_GT(counter->repaints, 0);
    table.setCachedComponentImage(nullptr);
}
