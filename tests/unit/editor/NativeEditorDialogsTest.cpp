/*
 * Drives NativeEditorDialogs with the framework chooser and answers the real JUCE alert and
 * file-chooser windows it opens. Buttons are clicked through triggerClick, and keys are delivered
 * by calling keyPressed directly. Each case then pumps the message loop until the answer callback
 * has run, and checks that it ran once and that no modal window is left. topModal and the
 * depth-first findDescendant locate the window and its controls. Each case builds its own
 * DialogsRig, so no window or callback carries over from one case to the next.
 */
#include "WindowTestSupport.h"
#include "support/PretendMonitor.h"

#include "editor/NativeEditorDialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

// The real dialogs, answered the way a user would: by their buttons and keys. Without a display the
// framework keeps the windows off screen but runs them as it would on one.

namespace juce
{
// Declared in namespace juce so gtest finds it by argument-dependent lookup, and a failed File
// comparison prints the full path rather than the object's bytes.
inline void PrintTo(const File& file, std::ostream* os)
{
    *os << "File(\"" << file.getFullPathName().toStdString() << "\")";
}
} // namespace juce

namespace
{
using FileKind = EditorDialogs::FileKind;
using windowtest::pumpMessagesUntil;

// Index 0 of the modal stack is the most recently shown, topmost component; the result is null
// when nothing modal is open.
juce::Component* topModal()
{
    return juce::ModalComponentManager::getInstance()->getModalComponent(0);
}

// Depth-first pre-order search: a matching child is returned before its own children are searched,
// and those before its later siblings. The root itself is never tested, and nullptr means no
// descendant matched.
template <typename Type>
Type* findDescendant(juce::Component& root, const std::function<bool(Type&)>& matches)
{
    for (auto* child : root.getChildren())
    {
        if (auto* typed = dynamic_cast<Type*>(child); typed != nullptr && matches(*typed))
            return typed;
        if (auto* found = findDescendant<Type>(*child, matches))
            return found;
    }
    return nullptr;
}

juce::Button* findButton(juce::Component& root, const juce::String& text)
{
    // An exact, case-sensitive text match; when two buttons share a text, the first in depth-first
    // order wins.
    return findDescendant<juce::Button>(root, [&text](juce::Button& b) { return b.getButtonText() == text; });
}

// Clicks the button with `text` through the framework's own click path (a posted message).
void clickButton(juce::Component& root, const juce::String& text)
{
    auto* button = findButton(root, text);
    // A failed ASSERT inside this void helper returns from the helper only, so the calling test
    // goes on and fails at its own later checks.
    ASSERT_NE(button, nullptr) << "no button " << text;
    button->triggerClick();
}

// The framework's chooser that the request opened, and its browser; nulls when none opened.
struct OpenChooser
{
    juce::FileChooserDialogBox* box = nullptr;
    juce::FileBrowserComponent* browser = nullptr;
};

// The callback appends every answer to `answers`, which is captured by reference and must outlive
// the dialog. The top modal is read as soon as chooseFile returns, so a chooser that is not yet
// showing at that point leaves both pointers null.
OpenChooser chooseFile(NativeEditorDialogs& dialogs, FileKind kind, const juce::File& start,
                       const juce::String& pattern, std::vector<juce::File>& answers)
{
    EditorDialogs::FileRequest request;
    request.kind = kind;
    request.title = "Pick";
    request.start = start;
    request.pattern = pattern;
    dialogs.chooseFile(request, [&answers](const juce::File& chosen) { answers.push_back(chosen); });

    OpenChooser opened;
    opened.box = dynamic_cast<juce::FileChooserDialogBox*>(topModal());
    if (opened.box != nullptr)
        opened.browser = findDescendant<juce::FileBrowserComponent>(*opened.box, [](auto&) { return true; });
    return opened;
}

// Calling keyPressed directly skips focus and the key dispatch, so the window needs no keyboard
// focus for the key to act.
void pressKey(juce::Component& window, int keyCode)
{
    // Through the base class, where the override the framework calls is public.
    static_cast<juce::Component&>(window).keyPressed(juce::KeyPress(keyCode));
}

// Lets queued messages run for a while, for checks that something does not happen.
void pumpFor(int milliseconds)
{
    // The condition never becomes true, so this always runs for the full time, and the result is
    // ignored.
    pumpMessagesUntil([] { return false; }, milliseconds);
}

struct DialogsRig
{
    DialogsRig() { owner.setSize(400, 300); }
    ~DialogsRig()
    {
        // The body runs before any member is destroyed, so the owner and the monitor are still
        // alive while the dismissed windows finish their cleanup.
        dialogs.reset();
        // The framework finishes a dismissed modal window's bookkeeping asynchronously.
        pumpFor(20);
    }

    // Members are built in declaration order: monitor, then owner, then dialogs, whose initializer
    // takes `owner` and so needs it built first.
    PretendMonitor monitor;
    juce::Component owner;
    std::unique_ptr<NativeEditorDialogs> dialogs =
        std::make_unique<NativeEditorDialogs>(owner, NativeEditorDialogs::ChooserWindow::framework);
};

// Null both when nothing is open and when the top modal window is not an alert.
juce::AlertWindow* openAlert()
{
    return dynamic_cast<juce::AlertWindow*>(topModal());
}
} // namespace

//==================================================================================================
TEST(NativeConfirm, EachButtonAndKeyGivesItsOwnAnswer)
{
    struct Case
    {
        const char* name;
        std::function<void(juce::AlertWindow&)> answer;
        bool expectedOk;
    };
    const Case cases[] = {
        {"OK button", [](juce::AlertWindow& w) { clickButton(w, "OK"); }, true},
        {"Cancel button", [](juce::AlertWindow& w) { clickButton(w, "Cancel"); }, false},
        {"Return key", [](juce::AlertWindow& w) { pressKey(w, juce::KeyPress::returnKey); }, true},
        {"Escape key", [](juce::AlertWindow& w) { pressKey(w, juce::KeyPress::escapeKey); }, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        DialogsRig rig;
        std::vector<bool> answers;
        rig.dialogs->confirm("Overwrite", "File exists, overwrite?",
                             [&answers](bool ok) { answers.push_back(ok); });

        auto* alert = openAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->getName(), "Overwrite");
        // Proves that confirm returns without calling back; the answer may only come from the
        // user's action.
        EXPECT_TRUE(answers.empty()) << "answered before the user did";

        c.answer(*alert);
        ASSERT_TRUE(pumpMessagesUntil([&answers] { return !answers.empty(); }, 5000));
        // The extra pump gives a second, unwanted callback time to arrive before the count is
        // checked.
        pumpFor(20);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0], c.expectedOk);
        EXPECT_EQ(topModal(), nullptr) << "the box stayed open";
    }
}

TEST(NativeConfirm, AReplacedQuestionIsAnsweredCancelAndTheNewOneStillAsks)
{
    DialogsRig rig;
    std::vector<bool> first;
    std::vector<bool> second;
    rig.dialogs->confirm("First", "one?", [&first](bool ok) { first.push_back(ok); });
    // Asking again while the first box is open makes the first question's callback receive false,
    // and this happens asynchronously, hence the wait.
    rig.dialogs->confirm("Second", "two?", [&second](bool ok) { second.push_back(ok); });

    ASSERT_TRUE(pumpMessagesUntil([&first] { return !first.empty(); }, 5000));
    EXPECT_EQ(first, std::vector<bool>{false});
    EXPECT_TRUE(second.empty());

    auto* alert = openAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getName(), "Second");
    clickButton(*alert, "OK");
    ASSERT_TRUE(pumpMessagesUntil([&second] { return !second.empty(); }, 5000));
    EXPECT_EQ(second, std::vector<bool>{true});
    // The first callback is not run a second time when the replacing question is answered.
    EXPECT_EQ(first.size(), 1u);
}

TEST(NativeConfirm, NeverAnswersOnceTheDialogsAreGone)
{
    DialogsRig rig;
    int calls = 0;
    rig.dialogs->confirm("Overwrite", "File exists, overwrite?", [&calls](bool) { ++calls; });
    ASSERT_NE(openAlert(), nullptr);

    // Destroying the dialogs while the alert is open must dismiss the alert without running its
    // callback, even after 200 ms of messages.
    rig.dialogs.reset();
    pumpFor(200);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(topModal(), nullptr);
}

TEST(NativeMessage, HasOnlyAnOkButtonThatReturnAndEscapeBothPress)
{
    for (const auto key : {juce::KeyPress::returnKey, juce::KeyPress::escapeKey})
    {
        // The key code is printed as a number in the trace.
        SCOPED_TRACE(key);
        DialogsRig rig;
        rig.dialogs->showMessage("Load playlist", "This file is not a playlist.");
        auto* alert = openAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->getNumButtons(), 1);
        EXPECT_NE(findButton(*alert, "OK"), nullptr);

        pressKey(*alert, key);
        EXPECT_TRUE(pumpMessagesUntil([] { return topModal() == nullptr; }, 5000));
    }
}

//==================================================================================================
TEST(NativeChooser, ReportsTheChosenFileOrFolderAndNothingWhenCancelled)
{
    fixtures::TempFolder folder;
    const auto track = folder.file("track.wav");
    // The text content is enough, since the cases only type the file's name into the browser.
    ASSERT_TRUE(track.replaceWithText("not really audio"));
    ASSERT_TRUE(folder.file("sub").createDirectory());

    struct Case
    {
        FileKind kind;
        const char* typedName;
        const char* okText;
        bool cancel;
        juce::File expected;
    };
    const Case cases[] = {
        {FileKind::openFile, "track.wav", "Open", false, track},
        {FileKind::openFile, "track.wav", "Open", true, juce::File()},
        {FileKind::openFolder, "", "Open", false, folder.folder},
        {FileKind::openFolder, "", "Open", true, juce::File()},
        {FileKind::saveFile, "new.xml", "Save", false, folder.file("new.xml")},
        {FileKind::saveFile, "new.xml", "Save", true, juce::File()},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String((int)c.kind) + " '" + c.typedName + "'" + (c.cancel ? " cancelled" : ""));
        DialogsRig rig;
        std::vector<juce::File> answers;
        const auto opened = chooseFile(*rig.dialogs, c.kind, folder.folder, "*.wav;*.xml", answers);
        auto* box = opened.box;
        auto* browser = opened.browser;
        ASSERT_NE(box, nullptr);
        ASSERT_NE(browser, nullptr);
        EXPECT_EQ(browser->getRoot(), folder.folder);
        // Save mode is on for saveFile requests and off for both open kinds.
        EXPECT_EQ(browser->isSaveMode(), c.kind == FileKind::saveFile);

        browser->setFileName(c.typedName);
        clickButton(*box, c.cancel ? "Cancel" : c.okText);
        ASSERT_TRUE(pumpMessagesUntil([&answers] { return !answers.empty(); }, 5000));
        pumpFor(20);
        ASSERT_EQ(answers.size(), 1u);
        // A cancelled chooser reports a default-constructed File, not the typed name.
        EXPECT_EQ(answers[0], c.expected);
        EXPECT_EQ(topModal(), nullptr) << "the chooser stayed open";
    }
}

TEST(NativeChooser, SavingOverAnExistingFileAsksFirst)
{
    fixtures::TempFolder folder;
    const auto existing = folder.file("old.xml");
    ASSERT_TRUE(existing.replaceWithText("<x/>"));

    DialogsRig rig;
    std::vector<juce::File> answers;
    const auto opened = chooseFile(*rig.dialogs, FileKind::saveFile, folder.folder, "*.xml", answers);
    auto* box = opened.box;
    auto* browser = opened.browser;
    ASSERT_NE(box, nullptr);
    ASSERT_NE(browser, nullptr);
    browser->setFileName("old.xml");
    clickButton(*box, "Save");

    // The overwrite question stacks above the chooser, so the wait ends once the top modal is
    // something other than the box.
    ASSERT_TRUE(pumpMessagesUntil([box] { return topModal() != nullptr && topModal() != box; }, 5000));
    auto* question = openAlert();
    ASSERT_NE(question, nullptr) << "no overwrite question";
    EXPECT_TRUE(answers.empty()) << "answered before the overwrite question";

    clickButton(*question, "Overwrite");
    ASSERT_TRUE(pumpMessagesUntil([&answers] { return !answers.empty(); }, 5000));
    // Confirming delivers the existing file exactly once, after the question and not before it.
    EXPECT_EQ(answers, std::vector<juce::File>{existing});
}
