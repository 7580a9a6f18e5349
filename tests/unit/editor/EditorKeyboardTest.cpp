#include "PretendWindow.h"
#include "WindowTestSupport.h"

#include "editor/EditorKeys.h"

#include <gtest/gtest.h>

using pretendwindow::PretendWindow;
using windowtest::pumpMessagesUntil;

namespace
{
// An editor on a processor made the way a wrapper makes it (the wrapper type is read at
// construction), in a window as the standalone's.
struct WindowedEditor
{
    explicit WindowedEditor(juce::AudioProcessor::WrapperType wrapper)
        : processor(madeAs(wrapper))
    {
        // Presses in a row: the guard against a double press (tested on its own) is off.
        processor->getEngine().getShowSettings().goWindowMs = 0.0f;
        editor = std::make_unique<ReelboxEditor>(*processor, std::make_unique<windowtest::FakeEditorDialogs>(
                                                                 std::make_shared<windowtest::DialogLog>()));
    }
    ~WindowedEditor()
    {
        window.reset();
        editor.reset();
    }

    static std::unique_ptr<ReelboxProcessor> madeAs(juce::AudioProcessor::WrapperType wrapper)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin(wrapper);
        auto made = std::make_unique<ReelboxProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
        return made;
    }

    // The focus callbacks are delivered as messages.
    static void settle()
    {
        const auto until = juce::Time::getMillisecondCounter() + 50;
        pumpMessagesUntil([until] { return juce::Time::getMillisecondCounter() > until; });
    }

    fixtures::TempFolder folder;
    std::unique_ptr<ReelboxProcessor> processor;
    std::unique_ptr<ReelboxEditor> editor;
    std::unique_ptr<PretendWindow> window = std::make_unique<PretendWindow>();
};

struct FocusCase
{
    const char* name;
    juce::AudioProcessor::WrapperType wrapper;
    // Another component of the window (the standalone's Options button) had the focus before the
    // window was left and activated again, as when the audio settings were opened from it.
    bool focusElsewhereFirst;
};

class EditorKeysWithoutAClick : public ::testing::TestWithParam<FocusCase>
{
};

void PrintTo(const FocusCase& c, std::ostream* os)
{
    *os << c.name;
}
} // namespace

// Space and F9 work as soon as the window is active, without a click into the editor: nothing has
// the focus but the window itself, or a button of the window outside the editor.
TEST_P(EditorKeysWithoutAClick, SpaceAndF9ReachTheTransport)
{
    const auto& c = GetParam();
    WindowedEditor rig(c.wrapper);
    juce::TextButton optionsButton("Options");
    rig.window->show(*rig.editor);
    rig.window->Component::addAndMakeVisible(optionsButton);
    rig.window->activate();
    WindowedEditor::settle();
    if (c.focusElsewhereFirst)
    {
        optionsButton.grabKeyboardFocus();
        rig.window->deactivate();
        WindowedEditor::settle();
        rig.window->activate();
        WindowedEditor::settle();
    }

    const bool stoppedBefore = rig.processor->stopped.load();
    const bool loopingBefore = rig.processor->looping.load();
    EXPECT_TRUE(rig.window->press(juce::KeyPress(juce::KeyPress::spaceKey)));
    EXPECT_EQ(rig.processor->stopped.load(), !stoppedBefore) << "Space toggles PLAY once";
    EXPECT_TRUE(rig.window->press(juce::KeyPress(juce::KeyPress::F9Key)));
    EXPECT_EQ(rig.processor->looping.load(), !loopingBefore) << "F9 toggles LOOP once";
}

INSTANTIATE_TEST_SUITE_P(
    Windows, EditorKeysWithoutAClick,
    ::testing::Values(FocusCase{"StandaloneFreshStart", juce::AudioProcessor::wrapperType_Standalone, false},
                      FocusCase{"StandaloneAfterAnotherWindow", juce::AudioProcessor::wrapperType_Standalone,
                                true},
                      FocusCase{"PluginFreshStart", juce::AudioProcessor::wrapperType_VST3, false},
                      FocusCase{"PluginAfterAnotherWindow", juce::AudioProcessor::wrapperType_VST3, true}),
    [](const auto& info) { return std::string(info.param.name); });

// In the standalone the editor takes the focus back when its window is activated, so that Return
// reaches the editor (it makes the selected row current) instead of clicking the window's own button.
TEST(EditorKeysWithoutAClick, TheStandaloneWindowGivesReturnToTheEditorNotToItsButton)
{
    WindowedEditor rig(juce::AudioProcessor::wrapperType_Standalone);
    for (const auto* name : {"a.wav", "b.wav"})
    {
        const auto file = rig.folder.file(name);
        ASSERT_TRUE(fixtures::writeAudioFile(file, 8000.0, 1, 8000, fixtures::constant(0.0f), 16));
        rig.processor->addFile(file);
    }
    int optionsClicks = 0;
    juce::TextButton optionsButton("Options");
    optionsButton.onClick = [&optionsClicks] { ++optionsClicks; };
    rig.window->show(*rig.editor);
    rig.window->Component::addAndMakeVisible(optionsButton);
    rig.window->activate();
    WindowedEditor::settle();
    optionsButton.grabKeyboardFocus();
    rig.window->deactivate();
    rig.window->activate();
    WindowedEditor::settle();

    rig.editor->getPlaylistTable().selectRow(1);
    rig.window->press(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_EQ(optionsClicks, 0);
    EXPECT_EQ(rig.processor->getCurrentIndex(), 1);
}

//==================================================================================================
TEST(EditorKeys, NavigationKeysMoveTheSelectionWithinTheTable)
{
    struct Case
    {
        const char* name;
        int keyCode;
        int selected, numRows, rowsPerPage;
        int expected; // -1: the key selects nothing
    };
    using K = juce::KeyPress;
    const Case cases[] = {
        {"down", K::downKey, 3, 10, 4, 4},
        {"down at the last row stays", K::downKey, 9, 10, 4, 9},
        {"down without a selection: the first", K::downKey, -1, 10, 4, 0},
        {"up", K::upKey, 3, 10, 4, 2},
        {"up at the first row stays", K::upKey, 0, 10, 4, 0},
        {"up without a selection: the last", K::upKey, -1, 10, 4, 9},
        {"page down", K::pageDownKey, 3, 10, 4, 7},
        {"page down past the end: the last", K::pageDownKey, 8, 10, 4, 9},
        {"page down without a selection: the page's last", K::pageDownKey, -1, 10, 4, 3},
        {"page up", K::pageUpKey, 7, 10, 4, 3},
        {"page up past the start: the first", K::pageUpKey, 2, 10, 4, 0},
        {"a page of no rows moves one", K::pageDownKey, 3, 10, 0, 4},
        {"home", K::homeKey, 5, 10, 4, 0},
        {"end", K::endKey, 5, 10, 4, 9},
        {"a selection beyond a shrunk table", K::upKey, 20, 10, 4, 9},
        {"an empty table", K::downKey, -1, 0, 4, -1},
        {"not a navigation key", K::returnKey, 3, 10, 4, -1},
        {"nor a letter", 'j', 3, 10, 4, -1},
    };
    for (const auto& c : cases)
    {
        const auto row =
            EditorKeys::rowAfter(juce::KeyPress(c.keyCode), c.selected, c.numRows, c.rowsPerPage);
        EXPECT_EQ(row.value_or(-1), c.expected) << c.name;
    }
}

// The table's keys work in the window as Space does: no click into the table first.
TEST(EditorKeys, TheTableIsDrivenFromTheKeyboard)
{
    WindowedEditor rig(juce::AudioProcessor::wrapperType_Standalone);
    juce::StringArray names;
    for (int i = 0; i < 30; ++i)
    {
        names.add("t" + juce::String(i).paddedLeft('0', 2) + ".wav");
        const auto file = rig.folder.file(names[i]);
        ASSERT_TRUE(fixtures::writeAudioFile(file, 8000.0, 1, 8000, fixtures::constant(0.0f), 16));
        rig.processor->addFile(file);
    }
    rig.window->show(*rig.editor);
    rig.editor->setSize(700, 400);
    rig.window->activate();
    WindowedEditor::settle();
    rig.editor->timerCallback();
    auto& table = rig.editor->getPlaylistTable();
    auto press = [&rig](int keyCode) { EXPECT_TRUE(rig.window->press(juce::KeyPress(keyCode))); };

    press(juce::KeyPress::downKey);
    press(juce::KeyPress::downKey);
    EXPECT_EQ(table.getSelectedRow(0), 1);
    press(juce::KeyPress::endKey);
    EXPECT_EQ(table.getSelectedRow(0), 29);
    // The selected row is scrolled into view.
    EXPECT_TRUE(table.getViewport()->getBounds().contains(table.getRowPosition(29, true)));
    press(juce::KeyPress::pageUpKey);
    EXPECT_LT(table.getSelectedRow(0), 29);
    press(juce::KeyPress::homeKey);
    EXPECT_EQ(table.getSelectedRow(0), 0);
    EXPECT_EQ(rig.processor->getCurrentIndex(), -1) << "moving the selection plays nothing";

    // Return makes the selected row the current track, shown in the waveform.
    press(juce::KeyPress::downKey);
    press(juce::KeyPress::returnKey);
    EXPECT_EQ(rig.processor->getCurrentIndex(), 1);
    EXPECT_EQ(rig.editor->getWaveformView().getEntry(), rig.processor->getEntry(1));

    // Delete removes the selected row.
    press(juce::KeyPress::downKey);
    press(juce::KeyPress::deleteKey);
    ASSERT_EQ(rig.processor->getNumEntries(), 29);
    EXPECT_TRUE(rig.processor->getEntry(2)->getPath().endsWith("t03.wav"));
    EXPECT_TRUE(rig.processor->getEntry(1)->getPath().endsWith("t01.wav"));
}
