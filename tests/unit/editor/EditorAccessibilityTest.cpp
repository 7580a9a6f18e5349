/*
 * Checks what a screen reader meets in the editor: each control's title and role, the value text
 * of knobs, waveform and countdown, the wording of playlist rows, and that a reader's press acts
 * like a click. The fixture shows the rig's editor at 900 by 600 in a pretend window whose peer
 * reports a native handle, so the framework builds handlers at all. tree() then walks every
 * handler down from that window, and named() picks one out by title. WaveformAccessibility's text
 * formatting is also checked on its own, with no window.
 */
#include "EditorTestSupport.h"
#include "PretendWindow.h"
#include "WindowTestSupport.h"

#include "editor/WaveformAccessibility.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using Role = juce::AccessibilityRole;
using windowtest::EditorRig;

namespace
{
// A pretend window that the framework takes for a native one: it builds accessibility handlers only for
// components in a window with a native handle, and asks nothing else of the handle on this platform.
class PeerWithHandle : public pretendwindow::PretendPeer
{
public:
    using PretendPeer::PretendPeer;
    // Any non-null value passes the framework's check. The peer's own address is at hand and lives
    // exactly as long as the peer.
    void* getNativeHandle() const override { return const_cast<PeerWithHandle*>(this); }
};

class AccessibleWindow : public pretendwindow::PretendWindow
{
protected:
    // Every window of this class gets the handle-bearing peer. The style flags pass through, and
    // the native window to attach to is ignored.
    juce::ComponentPeer* createNewPeer(int styleFlags, void*) override
    {
        return new PeerWithHandle(*this, styleFlags);
    }
};

// Every handler of the tree below `root`, as a screen reader walks it.
void collect(juce::AccessibilityHandler& root, std::vector<juce::AccessibilityHandler*>& found)
{
    // Depth-first, parents before their children. The root itself is not added, so the window's
    // own handler never appears in the result.
    for (auto* child : root.getChildren())
    {
        found.push_back(child);
        collect(*child, found);
    }
}

// The roles a user can press, turn or choose. Static text and other roles are left out, so the
// title check below demands no names of labels.
bool isInteractive(Role role)
{
    return role == Role::button || role == Role::toggleButton || role == Role::radioButton ||
           role == Role::slider || role == Role::comboBox || role == Role::table || role == Role::list ||
           role == Role::row;
}

class EditorAccessibility : public ::testing::Test
{
protected:
    EditorAccessibility()
    {
        // Members are built in declaration order, so the rig and its editor exist before this body
        // runs.
        rig.editor->setSize(900, 600);
        window.show(*rig.editor);
    }

    std::vector<juce::AccessibilityHandler*> tree()
    {
        // The tree is walked afresh on each call, so handlers made after a content change, such as
        // new rows, are found. With no window handler the result is empty.
        std::vector<juce::AccessibilityHandler*> found;
        // From the window, where a screen reader starts.
        if (auto* root = window.getAccessibilityHandler())
            collect(*root, found);
        return found;
    }

    // The handler in the tree with this title, or null.
    juce::AccessibilityHandler* named(const juce::String& title)
    {
        // The first match in depth-first order wins, so a later handler with the same title is
        // never returned.
        for (auto* handler : tree())
            if (handler->getTitle() == title)
                return handler;
        return nullptr;
    }

    PlaylistEntry* addTaggedTrack(const juce::String& name, const juce::String& title,
                                  const juce::String& artist, double seconds = 1.0)
    {
        // The new track is read back as the last entry, which relies on addFile appending it.
        rig.processor.addFile(rig.writeTrack(name, seconds, title, artist));
        return rig.processor.getEntry(rig.processor.getNumEntries() - 1);
    }

    EditorRig rig;
    // Destroyed before the rig's editor, which it shows.
    AccessibleWindow window;
};
} // namespace

//==================================================================================================
TEST_F(EditorAccessibility, EveryControlInTheTreeHasATitleAndItsRole)
{
    rig.addTrack("one.wav");
    rig.editor->getWaveformView().setEntry(rig.processor.getEntry(0));
    rig.editor->getPlaylistTable().updateContent();

    auto& panel = rig.editor->getTransportPanel();
    struct Case
    {
        juce::Component* component;
        Role role;
        const char* title;
    };
    // A component looked up by name may be null; the assertion below stops before it is
    // dereferenced.
    const Case cases[] = {
        {editortest::findChildNamed(panel, "playButton"), Role::toggleButton, "PLAY"},
        {editortest::findChildNamed(panel, "nextButton"), Role::button, "Next track"},
        {editortest::findChildNamed(panel, "midiButton"), Role::toggleButton, "MIDI learn"},
        {&rig.editor->getCommandButton(ReelboxEditor::addPathCommand), Role::button, "Add folder"},
        {editortest::findChildNamed(panel, "volSlider"), Role::slider, "Volume"},
        {editortest::findChildNamed(panel, "targetSlider"), Role::slider, "Loudness target"},
        {editortest::findChildNamed(panel, "crossfadeSlider"), Role::slider, "Crossfade"},
        {&rig.editor->getPlaylistTable(), Role::table, "Playlist"},
        {&rig.editor->getWaveformView(), Role::slider, "Waveform"},
    };
    const auto all = tree();
    for (const auto& c : cases)
    {
        ASSERT_NE(c.component, nullptr) << c.title;
        auto* handler = c.component->getAccessibilityHandler();
        ASSERT_NE(handler, nullptr) << c.title;
        EXPECT_EQ(handler->getTitle(), juce::String(c.title));
        EXPECT_EQ(handler->getRole(), c.role) << c.title;
        // Having a handler is not enough: it must also be reachable from the window, or a screen
        // reader walking the tree would never find it.
        EXPECT_NE(std::find(all.begin(), all.end(), handler), all.end()) << c.title << " is not in the tree";
    }

    // Nothing a user can press, turn or choose is left without a name.
    auto interactive = 0;
    for (auto* handler : all)
        if (isInteractive(handler->getRole()))
        {
            ++interactive;
            EXPECT_TRUE(handler->getTitle().trim().isNotEmpty())
                << "a nameless control: " << handler->getComponent().getName() << " role "
                << (int)handler->getRole();
        }
    // This floor keeps a tree that lost its controls from passing the nameless-control loop with
    // nothing to check.
    EXPECT_GE(interactive, (int)std::size(cases));
}

TEST_F(EditorAccessibility, KnobsReadTheirValueText)
{
    struct Case
    {
        const char* title;
        std::function<void(ReelboxProcessor&)> set;
        const char* valueText;
    };
    // 0.5011872 is about 10^(-6/20), so it reads "-6 dB", while unity gain reads "0 dB". A
    // disabled loudness target reads "off" whatever its level, and so does a crossfade of zero
    // seconds.
    const Case cases[] = {
        {"Volume", [](ReelboxProcessor& p) { p.outputGain = 0.5011872f; }, "-6 dB"},
        {"Volume", [](ReelboxProcessor& p) { p.outputGain = 1.0f; }, "0 dB"},
        {"Loudness target", [](ReelboxProcessor& p) { p.setLoudnessTarget(false, -23.0f); }, "off"},
        {"Loudness target", [](ReelboxProcessor& p) { p.setLoudnessTarget(true, -23.0f); }, "-23 LUFS"},
        {"Crossfade", [](ReelboxProcessor& p) { p.setCrossfadeSeconds(0.0f); }, "off"},
        {"Crossfade", [](ReelboxProcessor& p) { p.setCrossfadeSeconds(2.5f); }, "2.5 s"},
    };
    for (const auto& c : cases)
    {
        c.set(rig.processor);
        // Each case sets the processor and refreshes the panel before reading, so the knobs have
        // the new state before its text is checked.
        rig.editor->getTransportPanel().refresh();
        auto* knob = named(c.title);
        ASSERT_NE(knob, nullptr) << c.title;
        ASSERT_NE(knob->getValueInterface(), nullptr) << c.title;
        EXPECT_EQ(knob->getValueInterface()->getCurrentValueAsString(), juce::String(c.valueText)) << c.title;
    }
}

// A screen reader's "press" does what a click does.
TEST_F(EditorAccessibility, PressingAButtonByItsNamePerformsItsAction)
{
    rig.addTrack("one.wav");
    rig.addTrack("two.wav");
    rig.processor.selectTrack(0);
    auto& processor = rig.processor;
    // Presses in a row: the guard against a double press (tested on its own) is off.
    processor.getEngine().getShowSettings().goWindowMs = 0.0f;

    struct Case
    {
        const char* title;
        std::function<bool()> done;
    };
    // The cases run in order on one processor. The first PLAY starts playback and the second stops
    // it; Next then Previous return to the first track.
    const Case cases[] = {
        {"PLAY", [&processor] { return !processor.stopped.load(); }},
        {"PLAY", [&processor] { return processor.stopped.load(); }},
        {"Next track", [&processor] { return processor.getCurrentIndex() == 1; }},
        {"Previous track", [&processor] { return processor.getCurrentIndex() == 0; }},
    };
    for (const auto& c : cases)
    {
        auto* button = named(c.title);
        ASSERT_NE(button, nullptr) << c.title;
        // invoke is false when the handler offers no press action, which fails here rather than
        // passing as a silent no-op.
        ASSERT_TRUE(button->getActions().invoke(juce::AccessibilityActionType::press)) << c.title;
        // The framework clicks through a message.
        EXPECT_TRUE(windowtest::pumpMessagesUntil(c.done, 5000)) << c.title;
    }
}

TEST_F(EditorAccessibility, TableRowsSayTitleArtistAndState)
{
    addTaggedTrack("a.wav", "Opening", "The Band");
    rig.addTrack("untagged.wav");
    // Its artist is empty and its file is deleted below, so row 3 reads only the title and
    // "missing". The untagged track's row falls back to its file name.
    auto* gone = addTaggedTrack("gone.wav", "Encore", "");
    rig.processor.selectTrack(0);
    rig.processor.getEntry(1)->setStopMark(true);
    ASSERT_TRUE(juce::File(gone->getPath()).deleteFile());

    auto& table = rig.editor->getPlaylistTable();
    // Builds the row components that getComponentForRowNumber hands back below.
    table.updateContent();
    const char* expected[] = {
        "Row 1: Opening - The Band, current track, paused",
        "Row 2: untagged.wav, stop after this track",
        "Row 3: Encore, missing",
    };
    for (int row = 0; row < (int)std::size(expected); ++row)
    {
        auto* rowComponent = table.getComponentForRowNumber(row);
        ASSERT_NE(rowComponent, nullptr) << row;
        auto* handler = rowComponent->getAccessibilityHandler();
        ASSERT_NE(handler, nullptr) << row;
        EXPECT_EQ(handler->getRole(), Role::row);
        EXPECT_EQ(handler->getTitle(), juce::String(expected[row]));
    }
}

TEST_F(EditorAccessibility, WaveformValueFollowsThePositionAndMovesIt)
{
    auto& view = rig.editor->getWaveformView();
    auto* waveform = view.getAccessibilityHandler();
    ASSERT_NE(waveform, nullptr);
    auto* value = waveform->getValueInterface();
    ASSERT_NE(value, nullptr);
    // Nothing shown: the value says what the view says.
    EXPECT_EQ(value->getCurrentValueAsString(), view.getMessageText());
    // With no entry shown, the value cannot be set.
    EXPECT_TRUE(value->isReadOnly());

    auto* entry = addTaggedTrack("long.wav", "Overture", "", 200.0);
    view.setEntry(entry);
    // Worked: a position of 65.5 s reads 1:05 with the fraction dropped, the 200 s length reads
    // 3:20, and the 2 s cue reads 0:02.
    entry->setCue(2.0f);
    rig.processor.setEntryPosition(entry, 65.5f);
    EXPECT_EQ(value->getCurrentValueAsString(), "Overture, position 1:05 of 3:20, cue 0:02");

    entry->setLoopStart(60.0f);
    entry->setLoopEnd(90.0f);
    rig.processor.setEntryPosition(entry, 130.0f);
    EXPECT_EQ(value->getCurrentValueAsString(),
              "Overture, position 2:10 of 3:20, cue 0:02, loop 1:00 to 1:30");

    // Setting the value moves the position, within the track.
    EXPECT_FALSE(value->isReadOnly());
    value->setValue(10.0);
    EXPECT_NEAR(entry->getPosition(), 10.0f, 1.0e-3f);
    // 1000 s lies past the 200 s track, so the position stops at its end.
    value->setValue(1000.0);
    EXPECT_NEAR(entry->getPosition(), 200.0f, 1.0e-3f);
}

TEST(WaveformAccessibilityText, SaysTimesAsMinutesAndSeconds)
{
    struct Case
    {
        float seconds;
        const char* text;
    };
    // Seconds are cut, not rounded: 5.9 reads 0:05. -2.5 keeps its sign as -0:02, while -0.4 cuts
    // to zero and shows none. NaN reads 0:00. Minutes never roll into hours, so 3725 s reads
    // 62:05.
    const Case cases[] = {
        {0.0f, "0:00"},   {5.9f, "0:05"},  {65.5f, "1:05"},         {3725.0f, "62:05"},
        {-2.5f, "-0:02"}, {-0.4f, "0:00"}, {std::nanf(""), "0:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WaveformAccessibility::formatTime(c.seconds), juce::String(c.text)) << c.seconds;

    // A loop shows only between a start and a later end, as the view draws it.
    EXPECT_EQ(WaveformAccessibility::describe({"T", 1.0f, 10.0f, 0.0f, 5.0f, 5.0f}),
              "T, position 0:01 of 0:10, cue 0:00");
    EXPECT_EQ(WaveformAccessibility::describe({"T", 1.0f, 10.0f, 0.0f, 2.0f, 4.0f}),
              "T, position 0:01 of 0:10, cue 0:00, loop 0:02 to 0:04");
}

// The countdown is read out as its fields show them, and its menu opens from the reader.
TEST_F(EditorAccessibility, TheCountdownReadsItsTimes)
{
    auto& display = rig.editor->getCountdownDisplay();
    ShowCountdown::Times times;
    times.hasTrack = true;
    times.trackSecondsLeft = 83.4;
    times.stopSecondsLeft = 200.0;
    // 83.4 s left shows as "-1:23.4" in the track field. The spoken value must hold the field's
    // caption and that same text, so the screen and the reader agree.
    display.show(times, false);
    const auto trackTime = display.getText(CountdownDisplay::trackField);
    ASSERT_EQ(trackTime, "-1:23.4");

    auto* countdown = named("Countdown");
    ASSERT_NE(countdown, nullptr);
    EXPECT_EQ(countdown->getRole(), Role::staticText);
    ASSERT_NE(countdown->getValueInterface(), nullptr);
    const auto spoken = countdown->getValueInterface()->getCurrentValueAsString();
    EXPECT_TRUE(spoken.contains(display.getCaption(CountdownDisplay::trackField) + " " + trackTime))
        << spoken;
    EXPECT_TRUE(countdown->getActions().contains(juce::AccessibilityActionType::showMenu));
}
