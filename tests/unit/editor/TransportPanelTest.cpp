/*
 * Tests the transport strip panel in two ways: through its static helpers for play-time text,
 * decibel-to-gain conversion and MIDI indicator colour, and through live panels built over a test
 * processor. The panel tests find each widget by component name with the child helper and drive it
 * with click, clicked or a slider's setValue. They then check either the processor's flags and
 * settings, or the texts, colours and pixels the panel shows after refresh. refresh is the step
 * that pulls processor state into the widgets, so most checks on the display come after one. Pixel
 * tests install the default theme and fix the panel's size before taking a snapshot.
 */
#include "EditorTestSupport.h"

#include "editor/TransportPanel.h"
#include "support/ProcessorRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

using editortest::countPixels;
using editortest::findChildNamed;

namespace
{
// Finds a child by component name and casts it to the requested type. It throws instead of
// returning null, so a missing or wrongly typed child fails the test at this lookup rather than
// later, as a null reference.
template <typename Type>
Type& child(TransportPanel& panel, const juce::String& name)
{
    auto* found = dynamic_cast<Type*>(findChildNamed(panel, name));
    if (found == nullptr)
        throw std::runtime_error(("no child " + name).toStdString());
    return *found;
}

// What a click does to a toggle before the listener hears of it.
void click(TransportPanel& panel, juce::Button& button)
{
    // dontSendNotification stops the flip from reaching the listener on its own, so the single
    // buttonClicked call below sees the state already changed, as after a real press. Non-toggling
    // buttons go straight to the listener.
    if (button.getClickingTogglesState())
        button.setToggleState(!button.getToggleState(), juce::dontSendNotification);
    panel.buttonClicked(&button);
}

// Splits on line breaks and returns the zero-based line. An index past the end gives an empty
// string, because StringArray's operator[] returns an empty string when out of range.
juce::String lineOf(const juce::String& text, int index)
{
    return juce::StringArray::fromLines(text)[index];
}
} // namespace

//==================================================================================================
TEST(PlayTimeFormat, FormatsMinutesSecondsAndMillisecondsLikeTheDisplay)
{
    struct Case
    {
        float seconds;
        const char* text;
    };
    // Minutes and seconds are padded to two digits and milliseconds to three. For example, 83.25 s
    // is 1 minute, 23 seconds and 250 ms, giving 01:23:250, and 200 s is exactly 3 minutes, giving
    // 03:20:000.
    const Case cases[] = {
        {0.0f, "00:00:000"},          {83.25f, "01:23:250"},
        {200.0f, "03:20:000"},        {3725.5f, "62:05:500"}, // minutes are not folded into hours
        {59.9996f, "00:59:000"},      // milliseconds round up and wrap, seconds are truncated
        {0.5625f, "00:00:562"},       // 562.5 ms: half to even
        {0.6875f, "00:00:688"},       // 687.5 ms: half to even
        {-83.25f, "-01:23:250"},      // negative points (set from the waveform) keep their sign
        {6000.0f, "100:00:000"},      // three-digit minutes
        {-0.0f, "00:00:000"},         // negative zero is zero
        {std::nanf(""), "00:00:000"}, // a broken stored time reads as zero
    };
    for (const auto& c : cases)
        EXPECT_EQ(TransportPanel::formatPlayTime(c.seconds), c.text) << c.seconds;

    // An absurd stored time still formats (and does not overflow the integer conversions).
    EXPECT_TRUE(TransportPanel::formatPlayTime(std::numeric_limits<float>::infinity()).isNotEmpty());
    // 3.0e38 s is far beyond any int count of minutes, so this case and the infinite one only ask
    // for some text, not a particular rendering.
    EXPECT_TRUE(TransportPanel::formatPlayTime(3.0e38f).isNotEmpty());
}

// The expected gains follow 10^(dB/20), capped at 3: -6 dB gives about 0.501 and +9 dB about
// 2.818, while +10 dB, about 3.16, is held at 3.0. At -100 dB the ratio is 1e-5, which lies within
// the tolerance of 0.
TEST(VolumeKnob, DecibelsBecomeAGainLimitedToThree)
{
    struct Case
    {
        double decibels;
        float gain;
    };
    for (const auto& c : {Case{-60.0, 0.001f}, Case{-6.0, 0.501187f}, Case{0.0, 1.0f}, Case{9.0, 2.818383f},
                          Case{10.0, 3.0f}, Case{-100.0, 0.0f}})
        EXPECT_NEAR(TransportPanel::gainForVolume(c.decibels), c.gain, 1.0e-5f) << c.decibels;
}

// All four combinations of the two flags are listed, each with its own expected ARGB value, so
// every state must draw differently from the other three.
TEST(MidiIndicator, ColourShowsActivityAndLearnMode)
{
    struct Case
    {
        bool activity, learning;
        juce::uint32 argb;
    };
    for (const auto& c : {Case{true, true, 0xffff9999}, Case{true, false, 0xff7fff00},
                          Case{false, true, 0xffff4444}, Case{false, false, 0xffb0b0b0}})
        EXPECT_EQ(TransportPanel::midiIndicatorColour(c.activity, c.learning), juce::Colour(c.argb))
            << c.activity << c.learning;
}

// The MIDI caption, idle and lit, with LEARN on and off, is readable on the panel's navy (the
// former dark red of learn mode had 1.65:1, the former idle grey 3.3:1 as drawn).
TEST(MidiIndicator, CaptionHasAContrastOfAtLeastFourAndAHalf)
{
    // The theme is held for the whole test, so the drawn colours, including the ground checked at
    // (2, 2), are the ones the expected navy assumes.
    const editortest::ScopedDefaultTheme theme;
    editortest::ProcessorWithTracks tracks;
    const juce::Colour navy(0xff102030);
    // Learn mode is set before each panel is built, because the panel reads it at construction.
    // Activity is then varied through refresh.
    for (const auto learning : {false, true})
    {
        tracks.processor.midiMap.setLearning(learning);
        TransportPanel panel(tracks.processor);
        panel.setSize(800, 80);
        auto* caption = editortest::findChildNamed(panel, "midiLabel");
        ASSERT_NE(caption, nullptr);
        for (const auto activity : {false, true})
        {
            SCOPED_TRACE(juce::String(learning ? "learning, " : "") +
                         (activity ? "message arrived" : "idle"));
            // refresh consumes midiActivity, as the one-period test below shows, so the flag is
            // set again before every refresh.
            tracks.processor.midiActivity = activity;
            panel.refresh();
            const auto image = panel.createComponentSnapshot(panel.getLocalBounds());
            // Checking the corner pixel guards the premise: if the ground were not navy, the
            // contrast below would be measured against the wrong colour.
            ASSERT_EQ(image.getPixelAt(2, 2), navy);
            EXPECT_GE(pixels::strongestContrast(image, caption->getBounds(), navy), 4.5);
        }
    }
    tracks.processor.midiMap.setLearning(false);
}

//==================================================================================================
class TransportStrip : public ::testing::Test
{
protected:
    // Each test gets a fresh processor with its own tracks. processor is a reference into tracks,
    // so tracks must be declared first to be constructed first.
    editortest::ProcessorWithTracks tracks;
    ReelboxProcessor& processor = tracks.processor;
};

TEST_F(TransportStrip, LaysOutItsChildrenFromTheBottomAndRightEdges)
{
    TransportPanel panel(processor);
    // A new panel starts at 640 by 96, before any setSize call.
    EXPECT_EQ(panel.getBounds(), juce::Rectangle<int>(0, 0, 640, 96));
    // The expected rectangles below are for 804 by 80. For example, volSlider spans 744 to 792,
    // leaving 12 pixels to the right edge, while the transport buttons start 8 pixels from the
    // left.
    panel.setSize(804, 80);

    struct Case
    {
        const char* name;
        juce::Rectangle<int> bounds;
    };
    // Each caption sits directly above its knob: a 16-pixel label from y 0 ends where its slider
    // begins at y 16, and both share the same x and width.
    const Case cases[] = {
        {"volSlider", {744, 16, 48, 60}},       {"new label", {744, 0, 48, 16}},
        {"playInfoLabel", {354, 8, 96, 60}},    {"nextButton", {8, 8, 60, 30}},
        {"new button", {8, 38, 60, 30}},        {"playButton", {72, 8, 60, 60}},
        {"repeatButton", {136, 8, 60, 60}},     {"cueButton", {204, 8, 60, 30}},
        {"fadeStopButton", {204, 38, 60, 30}},  {"midiLabel", {676, 26, 60, 12}},
        {"midiButton", {676, 38, 60, 24}},      {"midiFeedbackButton", {676, 8, 60, 18}},
        {"hostButton", {608, 8, 60, 30}},       {"previewButton", {608, 38, 60, 30}},
        {"targetSlider", {506, 16, 48, 60}},    {"targetLabel", {506, 0, 48, 16}},
        {"crossfadeSlider", {556, 16, 48, 60}}, {"crossfadeLabel", {556, 0, 48, 16}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(child<juce::Component>(panel, c.name).getBounds(), c.bounds) << c.name;
}

TEST_F(TransportStrip, RefreshShowsTheFiveLinesOfTheCurrentEntry)
{
    // The 200 s length becomes LEN: 03:20:000.
    auto* entry = tracks.addTrack("long.wav", 200.0, 1000.0);
    processor.setEntryPosition(entry, 83.25f);

    TransportPanel panel(processor);
    // setCurrentEntry on its own is not what the text is checked against; the label is read only
    // after refresh.
    panel.setCurrentEntry(entry);
    panel.refresh();

    const auto text = child<juce::Label>(panel, "playInfoLabel").getText();
    // The A and B lines carry two leading spaces, so all five colons line up under POS, LEN and
    // CUE.
    EXPECT_EQ(text, "POS: 01:23:250\nLEN: 03:20:000\nCUE: 00:00:000\n  A: 00:00:000\n  B: 00:00:000");

    entry->setCue(1.5f);
    entry->setLoopStart(10.0f);
    entry->setLoopEnd(20.125f);
    panel.refresh();
    const auto updated = child<juce::Label>(panel, "playInfoLabel").getText();
    // lineOf counts from zero, so index 2 is CUE, 3 is A and 4 is B. A loop end of 20.125 s shows
    // as 00:20:125.
    EXPECT_EQ(lineOf(updated, 2), "CUE: 00:01:500");
    EXPECT_EQ(lineOf(updated, 3), "  A: 00:10:000");
    EXPECT_EQ(lineOf(updated, 4), "  B: 00:20:125");
}

TEST_F(TransportStrip, ShowsZerosWithoutReadingAnEntryThePlaylistDeleted)
{
    const juce::String zeros =
        "POS: 00:00:000\nLEN: 00:00:000\nCUE: 00:00:000\n  A: 00:00:000\n  B: 00:00:000";
    auto* first = tracks.addTrack("a.wav", 3.0);
    tracks.addTrack("b.wav", 4.0);

    TransportPanel panel(processor);
    panel.setCurrentEntry(first);
    first->setCue(1.25f);
    panel.refresh();
    ASSERT_NE(child<juce::Label>(panel, "playInfoLabel").getText(), zeros);

    // Removing index 0 deletes the very entry the panel holds. The next refresh must drop it and
    // show zeros rather than reading the deleted entry.
    processor.removeEntry(0);
    panel.refresh();
    EXPECT_EQ(child<juce::Label>(panel, "playInfoLabel").getText(), zeros);
    EXPECT_EQ(panel.getCurrentEntry(), nullptr);

    // CUE on a deleted entry does nothing; on a live one it jumps to its cue.
    click(panel, child<juce::Button>(panel, "cueButton"));
    // After the removal, b.wav has moved up to index 0.
    auto* second = processor.getEntry(0);
    second->setCue(2.5f);
    panel.setCurrentEntry(second);
    // With a live current entry, CUE moves its position to the 2.5 s cue.
    click(panel, child<juce::Button>(panel, "cueButton"));
    EXPECT_FLOAT_EQ(second->getPosition(), 2.5f);

    // Clearing the whole playlist is a second way to delete the current entry; CUE afterwards must
    // still find nothing to act on.
    processor.clearPlaylist();
    panel.refresh();
    click(panel, child<juce::Button>(panel, "cueButton"));
    EXPECT_EQ(panel.getCurrentEntry(), nullptr);
}

TEST_F(TransportStrip, ButtonsDriveTheTransportAndArmTheirMidiBinding)
{
    tracks.addTrack("a.wav", 2.0);
    tracks.addTrack("b.wav", 2.0);
    tracks.addTrack("c.wav", 2.0);
    processor.selectTrack(0);
    // With learning on, each transport press also arms its matching MIDI learn target, which is
    // checked after every click.
    processor.midiMap.setLearning(true);
    // Presses in a row: the guard against a double press (tested on its own) is off.
    processor.getEngine().getShowSettings().goWindowMs = 0.0f;

    TransportPanel panel(processor);

    click(panel, child<juce::Button>(panel, "nextButton"));
    EXPECT_EQ(processor.getCurrentIndex(), 1);
    EXPECT_EQ(processor.midiMap.getLearnTarget(), (int)NextTrack);

    // From index 1, the child named "new button" steps back to index 0 and arms PreviousTrack.
    click(panel, child<juce::Button>(panel, "new button"));
    EXPECT_EQ(processor.getCurrentIndex(), 0);
    EXPECT_EQ(processor.midiMap.getLearnTarget(), (int)PreviousTrack);

    // PLAY toggles, so the expectation is the opposite of whatever state the processor started in,
    // not a fixed value.
    const auto wasStopped = processor.stopped.load();
    click(panel, child<juce::Button>(panel, "playButton"));
    EXPECT_EQ(processor.stopped.load(), !wasStopped);
    EXPECT_EQ(processor.midiMap.getLearnTarget(), (int)TogglePlay);

    click(panel, child<juce::Button>(panel, "repeatButton"));
    EXPECT_TRUE(processor.looping.load());
    EXPECT_EQ(processor.midiMap.getLearnTarget(), (int)ToggleLoop);

    // HOST is fetched as its own type because the test calls its clicked method directly, not
    // through the click helper.
    auto& host = child<HostModeButton>(panel, "hostButton");
    EXPECT_EQ(host.getButtonText(), "HOST");
    EXPECT_TRUE(host.getTooltip().startsWith("Follow host transport")) << host.getTooltip();
    EXPECT_FALSE(processor.followHost.load()) << "off unless asked";
    host.clicked(juce::ModifierKeys());
    EXPECT_TRUE(processor.followHost.load());
    EXPECT_EQ(processor.midiMap.getLearnTarget(), (int)ToggleLoop) << "HOST has no MIDI binding";

    // The right-click menu's second mode: the timeline. A click turns HOST off and on in that mode.
    auto& transport = processor.getEngine().getTransport();
    // applyMenuChoice takes a menu item id, cast here from the mode enum, along with the transport
    // it changes and a sample rate. The caption shows TIMELINE only after refresh.
    HostModeButton::applyMenuChoice((int)HostModeButton::Mode::timeline, transport, 48000.0);
    panel.refresh();
    EXPECT_EQ(host.getButtonText(), "TIMELINE");
    // In timeline mode, the first click turns host following off while followTimeline stays set;
    // the next click turns following back on.
    host.clicked(juce::ModifierKeys());
    EXPECT_FALSE(processor.followHost.load());
    EXPECT_TRUE(transport.followTimeline.load());
    host.clicked(juce::ModifierKeys());
    EXPECT_TRUE(processor.followHost.load());
    HostModeButton::applyMenuChoice(7, transport, 48000.0);
    EXPECT_TRUE(transport.followTimeline.load()) << "an unknown item changes nothing";
    HostModeButton::applyMenuChoice((int)HostModeButton::Mode::follow, transport, 48000.0);
    panel.refresh();
    EXPECT_EQ(host.getButtonText(), "HOST");

    // PLAY, LOOP and HOST show the processor's flags, not their own clicks.
    processor.stopped = true;
    processor.looping = false;
    processor.followHost = false;
    panel.refresh();
    EXPECT_FALSE(child<juce::Button>(panel, "playButton").getToggleState());
    EXPECT_FALSE(child<juce::Button>(panel, "repeatButton").getToggleState());
    EXPECT_FALSE(host.getToggleState());
    processor.followHost = true;
    panel.refresh();
    EXPECT_TRUE(host.getToggleState());

    // Learning is still on from the start of this test, so the toggle reads on; clicking it
    // switches learning off in the MIDI map.
    auto& learn = child<juce::Button>(panel, "midiButton");
    EXPECT_TRUE(learn.getToggleState());
    click(panel, learn);
    EXPECT_FALSE(processor.midiMap.isLearning());
}

TEST_F(TransportStrip, NewPanelShowsLearnModeTheProcessorIsStillIn)
{
    processor.midiMap.setLearning(true);
    TransportPanel panel(processor);

    EXPECT_TRUE(child<juce::Button>(panel, "midiButton").getToggleState());
    // No refresh is made here, so the constructor itself must apply the learn colour. It is the
    // same value midiIndicatorColour gives for learning without activity.
    EXPECT_EQ(child<juce::Label>(panel, "midiLabel").findColour(juce::Label::textColourId),
              juce::Colour(0xffff4444));
}

TEST_F(TransportStrip, MidiIndicatorLightsForOnePeriodAfterActivity)
{
    TransportPanel panel(processor);
    auto& label = child<juce::Label>(panel, "midiLabel");
    auto& learn = child<juce::Button>(panel, "midiButton");

    processor.midiActivity = true;
    panel.refresh();
    EXPECT_EQ(label.findColour(juce::Label::textColourId), juce::Colour(0xff7fff00));
    // refresh resets the flag to false, and that is what limits the light to a single refresh
    // period.
    EXPECT_FALSE(processor.midiActivity.load());

    panel.refresh();
    // With no new activity, the second refresh returns the caption to the idle colour.
    EXPECT_EQ(label.findColour(juce::Label::textColourId), juce::Colour(0xffb0b0b0));

    // The click helper turns learning on, so activity now shows the learning-with-activity colour;
    // the second click switches learning back off.
    click(panel, learn);
    processor.midiActivity = true;
    panel.refresh();
    EXPECT_EQ(label.findColour(juce::Label::textColourId), juce::Colour(0xffff9999));
    click(panel, learn);
}

// FEEDBACK above LEARN switches MIDI feedback: the next block tells the learned PLAY binding's light,
// and the toggle shows the switch as a restored project sets it.
TEST_F(TransportStrip, FeedbackToggleSendsTheLightsThroughTheNextBlock)
{
    auto& feedback = processor.getEngine().getMidiFeedback();
    // The PLAY binding is stored as a spaced hex string, and the feedback sent later is compared
    // in the same form.
    processor.midiMap.setMessageKey(TogglePlay, "b0 10 7f");
    TransportPanel panel(processor);
    auto& toggle = child<juce::Button>(panel, "midiFeedbackButton");
    EXPECT_EQ(toggle.getButtonText(), "FEEDBACK");
    EXPECT_FALSE(toggle.getToggleState());

    juce::AudioBuffer<float> audio(2, 256);
    juce::MidiBuffer hostMidi;
    // Before the toggle is clicked, a processed block leaves the host's MIDI buffer empty.
    processor.processBlock(audio, hostMidi);
    EXPECT_TRUE(hostMidi.isEmpty());

    // The click enables feedback in the engine, and the next processBlock must write exactly one
    // event into the same host buffer.
    click(panel, toggle);
    EXPECT_TRUE(feedback.isEnabled());
    processor.processBlock(audio, hostMidi);
    ASSERT_EQ(hostMidi.getNumEvents(), 1);
    const auto sent = *hostMidi.begin();
    // toHexString with a group size of 1 puts a space between bytes, which matches the format of
    // the stored key.
    EXPECT_EQ(juce::String::toHexString(sent.data, sent.numBytes, 1), "b0 10 00");

    // When feedback is switched off through the engine rather than the button, the toggle follows
    // only at refresh.
    feedback.setEnabled(false);
    panel.refresh();
    EXPECT_FALSE(toggle.getToggleState());

    // Its caption fits the small toggle: it draws pixels of its own on either half.
    const editortest::ScopedDefaultTheme theme;
    panel.setSize(640, 96);
    const auto withText = toggle.createComponentSnapshot(toggle.getLocalBounds());
    // Clearing the text and taking a second snapshot means only the caption's own pixels differ
    // between the two images.
    toggle.setButtonText({});
    const auto withoutText = toggle.createComponentSnapshot(toggle.getLocalBounds());
    for (const auto half : {0, 1})
    {
        int differing = 0;
        for (int y = 0; y < withText.getHeight(); ++y)
            for (int x = half * 30; x < half * 30 + 30; ++x)
                differing += withText.getPixelAt(x, y) != withoutText.getPixelAt(x, y) ? 1 : 0;
        // The halves span x 0 to 29 and 30 to 59. More than 10 differing pixels in each half shows
        // the caption is neither missing nor squeezed to one side.
        EXPECT_GT(differing, 10) << (half == 0 ? "left half" : "right half");
    }
}

TEST_F(TransportStrip, VolumeKnobOpensAtTheCurrentGainAndDrivesIt)
{
    // The gain is set before construction, so the knob's opening value comes from the constructor.
    processor.outputGain = 2.0f;
    TransportPanel panel(processor);
    auto& knob = child<juce::Slider>(panel, "volSlider");

    // 2.0 is +6.02 dB: the knob shows its whole-decibel step, the gain itself is not snapped.
    EXPECT_DOUBLE_EQ(knob.getValue(), 6.0);
    EXPECT_FLOAT_EQ(processor.outputGain.load(), 2.0f);

    // Synchronous notification runs the slider's listener at once. 10 dB would be about 3.16 but
    // is held at 3.0, and -60 dB gives 0.001.
    knob.setValue(10.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ(processor.outputGain.load(), 3.0f);
    knob.setValue(-60.0, juce::sendNotificationSync);
    EXPECT_NEAR(processor.outputGain.load(), 0.001f, 1.0e-6f);
    // The value text has no decimals and ends in " dB".
    EXPECT_EQ(knob.getTextFromValue(-12.0), "-12 dB");
}

// XFADE and TARGET as the user turns them: the processor's mix settings follow, with "off" at the
// knobs' lowest positions.
TEST_F(TransportStrip, MixKnobsWriteTheCrossfadeAndTheLoudnessTarget)
{
    TransportPanel panel(processor);
    auto& crossfade = child<juce::Slider>(panel, "crossfadeSlider");
    auto& target = child<juce::Slider>(panel, "targetSlider");
    EXPECT_EQ(crossfade.getTooltip(), "Crossfade between tracks (0: the gap applies)");
    EXPECT_EQ(target.getTooltip(), "Play every track at this loudness (EBU R128), true peak held at -1 dBTP");
    EXPECT_EQ(child<juce::Label>(panel, "crossfadeLabel").getText(), "XFADE");
    EXPECT_EQ(child<juce::Label>(panel, "targetLabel").getText(), "TARGET");

    struct CrossfadeCase
    {
        double knob;
        float seconds;
        const char* text;
    };
    // The crossfade knob maps one to one onto seconds, shown with one decimal, and 0 reads "off".
    // Zero comes up twice to check that returning to off after a value still writes 0.
    for (const auto& c : {CrossfadeCase{3.0, 3.0f, "3.0 s"}, CrossfadeCase{0.0, 0.0f, "off"},
                          CrossfadeCase{0.5, 0.5f, "0.5 s"}, CrossfadeCase{10.0, 10.0f, "10.0 s"},
                          CrossfadeCase{0.0, 0.0f, "off"}})
    {
        crossfade.setValue(c.knob, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ(processor.getCrossfadeSeconds(), c.seconds) << c.knob;
        EXPECT_EQ(crossfade.getTextFromValue(crossfade.getValue()), c.text) << c.knob;
    }

    struct TargetCase
    {
        double knob;
        bool enabled;
        float lufs;
        const char* text;
    };
    // Off keeps the level last set: only the switch goes off.
    for (const auto& c :
         {TargetCase{-23.0, true, -23.0f, "-23 LUFS"}, TargetCase{-41.0, false, -23.0f, "off"},
          TargetCase{-18.0, true, -18.0f, "-18 LUFS"}, TargetCase{-16.0, true, -16.0f, "-16 LUFS"},
          TargetCase{-14.0, true, -14.0f, "-14 LUFS"}, TargetCase{-40.0, true, -40.0f, "-40 LUFS"},
          TargetCase{-41.0, false, -40.0f, "off"}})
    {
        // -41 sits one step below the -40 LUFS end and means off: the switch turns off while
        // getLoudnessTargetLufs keeps the last level, -23 the first time and -40 the second.
        target.setValue(c.knob, juce::sendNotificationSync);
        EXPECT_EQ(processor.isLoudnessTargetEnabled(), c.enabled) << c.knob;
        EXPECT_FLOAT_EQ(processor.getLoudnessTargetLufs(), c.lufs) << c.knob;
        EXPECT_EQ(target.getTextFromValue(target.getValue()), c.text) << c.knob;
    }
}

// A setting changed elsewhere (a restored project, the host) shows at the next refresh, and showing
// it writes nothing back.
TEST_F(TransportStrip, MixKnobsShowTheProcessorsSettingsAfterRefresh)
{
    TransportPanel panel(processor);
    auto& crossfade = child<juce::Slider>(panel, "crossfadeSlider");
    auto& target = child<juce::Slider>(panel, "targetSlider");
    // A new processor starts with both the crossfade and the loudness target off.
    EXPECT_EQ(crossfade.getTextFromValue(crossfade.getValue()), "off") << "a new instance";
    EXPECT_EQ(target.getTextFromValue(target.getValue()), "off") << "a new instance";

    struct Case
    {
        float seconds;
        bool enabled;
        float lufs;
        const char* crossfadeText;
        const char* targetText;
    };
    // The two settings display independently: a zero crossfade with the target on reads "off" and
    // "-16 LUFS", and 4 s with the target off reads "4.0 s" and "off".
    const Case cases[] = {
        {2.5f, true, -23.0f, "2.5 s", "-23 LUFS"},
        {0.0f, false, -23.0f, "off", "off"},
        {7.0f, true, -14.0f, "7.0 s", "-14 LUFS"},
        {0.1f, true, -18.0f, "0.1 s", "-18 LUFS"},
        {0.0f, true, -16.0f, "off", "-16 LUFS"},
        {4.0f, false, -16.0f, "4.0 s", "off"},
        // Beyond the knobs' ranges: the nearest end, and a target that is on never reads "off".
        {30.0f, true, -70.0f, "10.0 s", "-40 LUFS"},
        {1.0f, true, 0.0f, "1.0 s", "-5 LUFS"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.seconds) + " s, target " + (c.enabled ? "on " : "off ") +
                     juce::String(c.lufs));
        processor.setCrossfadeSeconds(c.seconds);
        processor.setLoudnessTarget(c.enabled, c.lufs);
        panel.refresh();
        EXPECT_EQ(crossfade.getTextFromValue(crossfade.getValue()), c.crossfadeText);
        EXPECT_EQ(target.getTextFromValue(target.getValue()), c.targetText);
        // Reading the processor back after refresh shows that displaying a clamped value did not
        // write it: 30 s stays 30 s although the knob shows 10.0 s.
        EXPECT_FLOAT_EQ(processor.getCrossfadeSeconds(), c.seconds);
        EXPECT_EQ(processor.isLoudnessTargetEnabled(), c.enabled);
        EXPECT_FLOAT_EQ(processor.getLoudnessTargetLufs(), c.lufs);
    }

    // A project restored from its state chunk.
    juce::MemoryBlock chunk;
    {
        // A separate processor in its own scope produces the chunk; only the chunk outlives it.
        ReelboxProcessor saved;
        saved.setCrossfadeSeconds(6.0f);
        saved.setLoudnessTarget(true, -18.0f);
        saved.getStateInformation(chunk);
    }
    // Restoring the state changes the settings without the panel knowing; the knobs follow only at
    // refresh.
    processor.setStateInformation(chunk.getData(), (int)chunk.getSize());
    panel.refresh();
    EXPECT_EQ(crossfade.getTextFromValue(crossfade.getValue()), "6.0 s");
    EXPECT_EQ(target.getTextFromValue(target.getValue()), "-18 LUFS");
}

// The panel opens with the processor's mix settings, before its first refresh.
TEST_F(TransportStrip, MixKnobsOpenAtTheProcessorsSettings)
{
    // Both settings are made before the panel exists and are checked with no refresh at all.
    processor.setCrossfadeSeconds(1.5f);
    processor.setLoudnessTarget(true, -23.0f);
    TransportPanel panel(processor);
    EXPECT_DOUBLE_EQ(child<juce::Slider>(panel, "crossfadeSlider").getValue(), 1.5);
    EXPECT_DOUBLE_EQ(child<juce::Slider>(panel, "targetSlider").getValue(), -23.0);
}

TEST_F(TransportStrip, CaptionAndButtonTextsDrawVisiblePixels)
{
    const editortest::ScopedDefaultTheme theme;
    TransportPanel panel(processor);
    panel.setSize(640, 96);
    const auto image = panel.createComponentSnapshot(panel.getLocalBounds());

    const auto background = juce::Colour(0xff102030);
    // Any colour outside closeTo's tolerance of 12 from the navy counts as drawn, so a faint edge
    // near the background does not.
    const auto differs = [background](juce::Colour c) { return !editortest::closeTo(c, background, 12); };
    // The VOL caption, grey on the panel colour.
    const auto& vol = child<juce::Label>(panel, "new label");
    EXPECT_GT(countPixels(image, vol.getBounds(), [](juce::Colour c) { return c.getBrightness() > 0.3f; }),
              5);
    // "CUE" and "FADE" in white inside their buttons, "PLAY" in cyan inside its toggle.
    for (const auto* name : {"cueButton", "fadeStopButton"})
    {
        // Shrinking the bounds leaves out the button's edges, so the bright-pixel count rests on
        // the interior where the text is.
        const auto area = child<juce::Button>(panel, name).getBounds().reduced(6, 4);
        EXPECT_GT(countPixels(image, area, [](juce::Colour c) { return c.getBrightness() > 0.8f; }), 10)
            << name;
    }
    const auto play = child<juce::Button>(panel, "playButton").getBounds().reduced(6);
    EXPECT_GT(
        countPixels(image, play, [](juce::Colour c) { return c.getGreen() > 150 && c.getBlue() > 150; }), 10);
    // More than 100 non-background pixels across the whole panel rules out a blank fill.
    EXPECT_GT(countPixels(image, image.getBounds(), differs), 100);
}

// At the narrowest editor's width, the TARGET and XFADE captions draw grey and their value boxes
// "off" in cyan, each inside its own bounds.
TEST_F(TransportStrip, MixKnobCaptionsAndValuesDrawVisiblePixels)
{
    const editortest::ScopedDefaultTheme theme;
    TransportPanel panel(processor);
    panel.setSize(700, 80);
    const auto image = panel.createComponentSnapshot(panel.getLocalBounds());

    for (const auto* name : {"targetLabel", "crossfadeLabel"})
        EXPECT_GT(countPixels(image, child<juce::Label>(panel, name).getBounds(),
                              [](juce::Colour c) { return c.getBrightness() > 0.3f; }),
                  5)
            << name;
    for (const auto* name : {"targetSlider", "crossfadeSlider"})
    {
        const auto knob = child<juce::Slider>(panel, name).getBounds();
        // The value box is taken as the knob's bottom 10 pixels, inset by 2 horizontally and 1
        // vertically.
        const auto valueBox = knob.withTop(knob.getBottom() - 10).reduced(2, 1);
        const auto cyan = [](juce::Colour c)
        { return c.getBlue() > 100 && c.getGreen() > 100 && c.getRed() < 140; };
        EXPECT_GT(countPixels(image, valueBox, cyan), 3) << name;
        // The rim of the knob above it, in orange.
        const auto orange = [](juce::Colour c)
        { return c.getRed() > 200 && c.getGreen() > 100 && c.getBlue() < 80; };
        // Dropping the knob's bottom 12 pixels keeps the value box out of the orange count.
        EXPECT_GT(countPixels(image, knob.withHeight(knob.getHeight() - 12), orange), 10) << name;
    }
}

// The user's road to FADE: a click on the panel's button while a track plays fades it out over the
// length chosen in the button's menu, then stops with the next track cued; the choice travels with
// the project.
TEST(FadeButton, AClickFadesThePlayingTrackOutOverTheChosenLengthAndStopsWithTheNextCued)
{
    // The rig renders in blocks of 512 samples.
    ProcessorRig rig(512);
    rig.addTrack(0, 3 * 44100);
    rig.addTrack(1, 44100);
    TransportPanel panel(rig.processor);
    auto& button = child<FadeStopButton>(panel, "fadeStopButton");
    EXPECT_EQ(button.getButtonText(), "FADE");

    auto& show = rig.engine.getShowSettings();
    // createMenu reads the show settings, and applyMenuChoice writes the chosen item id back into
    // them.
    const auto menu = FadeStopButton::createMenu(show);
    EXPECT_EQ(menu.getNumItems(), 2) << "the fade's length and the GO window";
    // "1 s" is the second fade length offered.
    FadeStopButton::applyMenuChoice(101, show);
    EXPECT_FLOAT_EQ(show.fadeToStopSeconds.load(), 1.0f);
    FadeStopButton::applyMenuChoice(7, show);
    EXPECT_FLOAT_EQ(show.fadeToStopSeconds.load(), 1.0f) << "an unknown item changes nothing";

    // Twenty blocks are rendered before the click, so the track is already playing when FADE is
    // pressed.
    rig.engine.togglePlay();
    rig.renderBlocks(20);
    button.clicked(juce::ModifierKeys());
    // (int)(1.2 * 44100) / 512 is 52920 / 512, which truncates to 103 blocks, or about 1.2 s: past
    // the 1 s fade end.
    const auto fade = rig.renderBlocks((int)(1.2 * 44100) / 512);
    // The track's samples are still heard under the fade, then nothing from 1 s on.
    EXPECT_FALSE(fade[100].isSilence());
    // From frame 44101 on, one second after the click at 44100 frames a second, every frame must
    // be silent.
    for (size_t i = 44100 + 1; i < fade.size(); ++i)
        ASSERT_TRUE(fade[i].isSilence()) << "frame " << i;
    EXPECT_TRUE(rig.processor.stopped.load());
    // The fade stops the transport and cues the next track, at index 1.
    EXPECT_EQ(rig.processor.getCurrentIndex(), 1);

    juce::MemoryBlock chunk;
    rig.processor.getStateInformation(chunk);
    // A fresh processor restored from the chunk must read back the 1 s fade length chosen from the
    // menu.
    ReelboxProcessor reopened;
    reopened.setStateInformation(chunk.getData(), (int)chunk.getSize());
    EXPECT_FLOAT_EQ(reopened.getEngine().getShowSettings().fadeToStopSeconds.load(), 1.0f);
}
