// Hot cues, the segue and the intro end in the editor: the digit keys (with Shift, on every way a
// platform reports it), the waveform's menu, and their drawing over the waveform.
#include "EditorTestSupport.h"
#include "WindowTestSupport.h"

#include "editor/CuePointMenuItems.h"
#include "editor/HotCueKey.h"
#include "editor/WaveformCueMarks.h"
#include "editor/WaveformPointMenu.h"
#include "editor/WaveformView.h"
#include "support/ProcessorRig.h"

#include <gtest/gtest.h>

#include <iostream>

using editortest::closeTo;
using editortest::countPixels;
using windowtest::EditorRig;

namespace
{
const juce::ModifierKeys shift(juce::ModifierKeys::shiftModifier);

std::unique_ptr<ReelboxEditor> openEditor(ReelboxProcessor& processor)
{
    return std::make_unique<ReelboxEditor>(processor, std::make_unique<windowtest::FakeEditorDialogs>(
                                                          std::make_shared<windowtest::DialogLog>()));
}

bool press(ReelboxEditor& editor, int keyCode, juce::ModifierKeys modifiers = {}, juce::juce_wchar text = 0)
{
    return editor.keyPressed(juce::KeyPress(keyCode, modifiers, text != 0 ? text : (juce::juce_wchar)keyCode),
                             &editor);
}
} // namespace

//==================================================================================================
TEST(HotCueKeys, DigitsJumpAndShiftedDigitsSetHowEverThePlatformReportsThem)
{
    using Kind = HotCueKey::Kind;
    struct Case
    {
        const char* name;
        int keyCode;
        juce::juce_wchar text;
        juce::ModifierKeys modifiers;
        HotCueKey expected;
    };
    const juce::ModifierKeys ctrl(juce::ModifierKeys::ctrlModifier);
    const juce::ModifierKeys alt(juce::ModifierKeys::altModifier);
    const Case cases[] = {
        {"1", '1', '1', {}, {Kind::jump, 1}},
        {"8", '8', '8', {}, {Kind::jump, 8}},
        {"9 is no hot cue", '9', '9', {}, {}},
        {"0 is no hot cue", '0', '0', {}, {}},
        {"number pad 3", juce::KeyPress::numberPad3, 0, {}, {Kind::jump, 3}},
        // Windows: the key's code stays the digit, the text is what Shift made.
        {"Shift+1 as a key code", '1', '!', shift, {Kind::set, 1}},
        // X11 and macOS on a US layout: the code is the shifted character.
        {"Shift+1 as '!'", '!', '!', shift, {Kind::set, 1}},
        {"Shift+2 as '@'", '@', '@', shift, {Kind::set, 2}},
        {"Shift+3 as '#'", '#', '#', shift, {Kind::set, 3}},
        {"Shift+6 as '^'", '^', '^', shift, {Kind::set, 6}},
        {"Shift+8 as '*'", '*', '*', shift, {Kind::set, 8}},
        // A UK layout.
        {"Shift+2 as '\"'", '"', '"', shift, {Kind::set, 2}},
        {"Shift+3 as the pound sign", 0xa3, 0xa3, shift, {Kind::set, 3}},
        // A layout whose digits need Shift reports the digit with it.
        {"Shift and the text '5'", '(', '5', shift, {Kind::set, 5}},
        {"'!' without Shift is a key of its own", '!', '!', {}, {}},
        {"Shift+9 as '('", '(', '(', shift, {}},
        {"Ctrl+1 is the host's", '1', '1', ctrl, {}},
        {"Alt+Shift+1 is the host's", '!', '!', alt.withFlags(juce::ModifierKeys::shiftModifier), {}},
        {"S", 'S', 'S', {}, {}},
    };
    for (const auto& c : cases)
    {
        const auto got = HotCueKey::of(c.keyCode, c.text, c.modifiers);
        EXPECT_TRUE(got == c.expected) << c.name << ": " << (int)got.kind << " " << got.number;
    }
}

// The keys act on the current track (the one playing), not on the selected row.
TEST(HotCueKeys, ShiftDigitSetsAtThePlayPositionAndTheDigitJumpsThere)
{
    EditorRig rig;
    auto* current = rig.addTrack("a.wav", 10.0);
    auto* selected = rig.addTrack("b.wav", 10.0);
    rig.processor.selectTrack(0);
    rig.editor->timerCallback();
    rig.editor->getPlaylistTable().selectRow(1);
    const auto selectedPosition = selected->getPosition();

    rig.processor.setEntryPosition(current, 4.0f);
    EXPECT_TRUE(press(*rig.editor, '#', shift));
    rig.processor.setEntryPosition(current, 6.5f);
    EXPECT_TRUE(press(*rig.editor, '7', shift, '&'));
    EXPECT_EQ(current->getHotCue(3), 4.0f);
    EXPECT_EQ(current->getHotCue(7), 6.5f);
    EXPECT_FALSE(selected->hasHotCue(3));
    EXPECT_FALSE(current->hasHotCue(1));

    rig.processor.setEntryPosition(current, 9.0f);
    EXPECT_TRUE(press(*rig.editor, '3'));
    EXPECT_FLOAT_EQ(current->getPosition(), 4.0f);
    EXPECT_TRUE(press(*rig.editor, '7'));
    EXPECT_FLOAT_EQ(current->getPosition(), 6.5f);
    // Not set: nothing moves.
    EXPECT_TRUE(press(*rig.editor, '1'));
    EXPECT_FLOAT_EQ(current->getPosition(), 6.5f);
    EXPECT_FLOAT_EQ(selected->getPosition(), selectedPosition);
}

//==================================================================================================
TEST(HotCueMenu, OffersEverySetItemAndClearsOnlyWhatIsSet)
{
    editortest::ProcessorWithTracks tracks;
    auto* entry = tracks.addTrack("ten.wav", 10.0);
    entry->setHotCue(2, 1.0f);
    entry->setSegue(8.0f);

    juce::StringArray top, hotCues;
    const auto menu = WaveformPointMenu::createMenu(false, entry);
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        top.add(item.text);
        if (item.subMenu != nullptr)
            for (juce::PopupMenu::MenuItemIterator sub(*item.subMenu); sub.next();)
                if (!sub.getItem().isSeparator)
                    hotCues.add(sub.getItem().text);
    }
    EXPECT_TRUE(top.contains("Hot cues"));
    EXPECT_TRUE(top.contains("Set segue here"));
    EXPECT_TRUE(top.contains("Clear segue"));
    EXPECT_TRUE(top.contains("Set intro end here"));
    EXPECT_FALSE(top.contains("Clear intro end")) << "not set";
    EXPECT_EQ(hotCues.size(), 9) << hotCues.joinIntoString("|");
    EXPECT_EQ(hotCues[0], "Set hot cue 1 here");
    EXPECT_EQ(hotCues[7], "Set hot cue 8 here");
    EXPECT_EQ(hotCues[8], "Clear hot cue 2");

    // Chosen through the view's callback, as the menu closes: at the clicked time.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    WaveformView view(tracks.processor, formats);
    view.setSize(400, 160);
    view.setEntry(entry);
    const std::pair<int, float> choices[] = {{CuePointMenuItems::setHotCue1 + 4, 3.5f},
                                             {CuePointMenuItems::clearHotCue1 + 1, 9.0f},
                                             {CuePointMenuItems::setIntroItem, 2.25f},
                                             {CuePointMenuItems::clearSegueItem, 1.0f},
                                             {CuePointMenuItems::setHotCue1, -0.5f}};
    for (const auto& [item, time] : choices)
        view.createMenuCallback(time)->modalStateFinished(item);
    EXPECT_EQ(entry->getHotCue(5), 3.5f);
    EXPECT_FALSE(entry->hasHotCue(2));
    EXPECT_EQ(entry->getIntro(), 2.25f);
    EXPECT_FALSE(OptionalPoint::isSet(entry->getSegue()));
    EXPECT_EQ(entry->getHotCue(1), 0.0f) << "a click before the start sets it at the start";
}

//==================================================================================================
// 40 s across 400 pixels: ten pixels a second, the waveform area 150 pixels high.
TEST(HotCueDrawing, EachPointIsALineInItsColourWithItsFlagAndTheIntroIsShaded)
{
    editortest::ProcessorWithTracks tracks;
    auto* entry = tracks.addTrack("forty.wav", 40.0);
    entry->setCue(5.0f);
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    WaveformView view(tracks.processor, formats);
    view.setSize(400, 160);
    view.setEntry(entry);
    view.setRange({0.0, 40.0});
    const auto before = view.createComponentSnapshot(view.getLocalBounds());

    for (int n = 1; n <= PlaylistEntry::numHotCues; ++n)
        entry->setHotCue(n, 2.0f + 4.0f * (float)n); // x = 60, 100, ... 340
    entry->setSegue(37.0f);                          // x = 370
    entry->setIntro(9.0f);                           // shade from x = 50 to 90
    const auto image = view.createComponentSnapshot(view.getLocalBounds());

    const juce::Colour darkgrey(0xff555555);
    const int y = 40; // below the flags, clear of the silent waveform's centre line
    for (int n = 1; n <= PlaylistEntry::numHotCues; ++n)
    {
        const auto x = 20 + 40 * n;
        const auto colour = WaveformCueMarks::hotCueColour(n);
        SCOPED_TRACE(n);
        // Two pixels wide, in its own colour, as high as the waveform area.
        EXPECT_EQ(countPixels(image, {x - 1, 12, 2, 130}, [&](juce::Colour c) { return closeTo(c, colour); }),
                  2 * 130);
        EXPECT_FALSE(closeTo(image.getPixelAt(x - 2, y), colour));
        EXPECT_FALSE(closeTo(image.getPixelAt(x + 1, y), colour));
        // Its flag: the colour at the top, with the number's dark pixels in it.
        const juce::Rectangle<int> flag(x - 1, 0, 9, (int)WaveformCueMarks::flagHeight);
        EXPECT_GT(countPixels(image, flag, [&](juce::Colour c) { return closeTo(c, colour); }), 30);
        EXPECT_GT(countPixels(image, flag, [](juce::Colour c) { return c.getBrightness() < 0.3f; }), 3);
    }
    const auto segue = WaveformCueMarks::segueColour();
    EXPECT_EQ(countPixels(image, {369, 20, 2, 100}, [&](juce::Colour c) { return closeTo(c, segue); }), 200);
    EXPECT_GT(countPixels(image, {369, 138, 20, 12}, [](juce::Colour c) { return c.getBrightness() < 0.3f; }),
              5)
        << "SEG";
    // The intro: shaded from the cue to its end, its line there.
    const auto shade =
        pixels::blended(darkgrey, WaveformCueMarks::introColour(), WaveformCueMarks::introShadeAlpha);
    for (const int x : {55, 70, 85})
        EXPECT_TRUE(closeTo(image.getPixelAt(x, y), shade)) << x << ": " << image.getPixelAt(x, y).toString();
    EXPECT_TRUE(closeTo(image.getPixelAt(45, y), darkgrey));
    EXPECT_TRUE(closeTo(image.getPixelAt(95, y), darkgrey));
    EXPECT_TRUE(closeTo(image.getPixelAt(89, y), WaveformCueMarks::introColour()));
    EXPECT_TRUE(closeTo(image.getPixelAt(90, y), WaveformCueMarks::introColour()));

    // Nothing of it before the points were set.
    for (int n = 1; n <= PlaylistEntry::numHotCues; ++n)
        EXPECT_EQ(countPixels(before, before.getBounds(),
                              [&](juce::Colour c) { return closeTo(c, WaveformCueMarks::hotCueColour(n)); }),
                  0);
}

// Eight colours a person tells apart, each readable on the view's grey and under its black number.
TEST(HotCueDrawing, TheColoursAreDistinctAndReadable)
{
    const juce::Colour darkgrey(0xff555555);
    std::vector<juce::Colour> colours;
    for (int n = 1; n <= PlaylistEntry::numHotCues; ++n)
        colours.push_back(WaveformCueMarks::hotCueColour(n));
    colours.push_back(WaveformCueMarks::segueColour());
    // The intro is a shade, not a line: it needs to be readable, not apart from the lines' hues.
    const auto introColour = WaveformCueMarks::introColour();
    EXPECT_GE(pixels::contrastRatio(introColour, darkgrey), 3.0);
    EXPECT_GE(pixels::contrastRatio(introColour, juce::Colours::black), 4.5);
    for (size_t i = 0; i < colours.size(); ++i)
    {
        EXPECT_GE(pixels::contrastRatio(colours[i], darkgrey), 3.0) << i;
        EXPECT_GE(pixels::contrastRatio(colours[i], juce::Colours::black), 4.5) << i;
        for (size_t j = i + 1; j < colours.size(); ++j)
        {
            const auto distance = std::abs(colours[i].getRed() - colours[j].getRed()) +
                                  std::abs(colours[i].getGreen() - colours[j].getGreen()) +
                                  std::abs(colours[i].getBlue() - colours[j].getBlue());
            EXPECT_GT(distance, 80) << i << " and " << j;
        }
    }
}

// Set from the keyboard while paused: the view shows it at its next look, though nothing else moved.
TEST(HotCueDrawing, AHotCueSetByKeyIsRepaintedAtTheNextLook)
{
    editortest::ProcessorWithTracks tracks;
    auto* entry = tracks.addTrack("ten.wav", 10.0);
    tracks.processor.selectTrack(0);
    juce::Component editor;
    editor.setSize(400, 160);
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    WaveformView view(tracks.processor, formats);
    editor.addAndMakeVisible(view);
    view.setBounds(editor.getLocalBounds());
    view.setBufferedToImage(true);
    tracks.processor.setEntryPosition(entry, 3.0f);
    view.setEntry(entry);
    view.timerCallback();
    const auto colour = WaveformCueMarks::hotCueColour(4);
    const auto shown = [&]
    {
        return countPixels(editor.createComponentSnapshot(editor.getLocalBounds()), {0, 0, 400, 160},
                           [&](juce::Colour c) { return closeTo(c, colour); });
    };
    ASSERT_EQ(shown(), 0);
    entry->setHotCue(4, 4.0f);
    ASSERT_EQ(shown(), 0) << "the buffered picture is kept until a repaint";
    view.timerCallback();
    EXPECT_GT(shown(), 100);
}

//==================================================================================================
// The user's road: hot cues set with Shift+digit in the editor are saved with the project, and a new
// instance restored from it jumps there by key and plays the file's frame.
TEST(HotCueRoad, SetByKeySavedWithTheProjectAndJumpedToInANewInstance)
{
    fixtures::TempFolder kept;
    const auto track = kept.file("three.wav");
    juce::MemoryBlock project;
    {
        ProcessorRig rig(441);
        ASSERT_TRUE(rig.writeTrack(3, 44100));
        ASSERT_TRUE(rig.trackFile(3).copyFileTo(track));
        rig.processor.addFile(track);
        auto* entry = rig.processor.getEntry(0);
        rig.processor.selectTrack(0);
        const auto editor = openEditor(rig.processor);
        rig.processor.setEntryPosition(entry, 0.5f);
        ASSERT_TRUE(press(*editor, '@', shift));
        rig.processor.setEntryPosition(entry, 0.75f);
        ASSERT_TRUE(press(*editor, '5', shift, '%'));
        ASSERT_EQ(entry->getHotCue(2), 0.5f);
        rig.processor.getStateInformation(project);
    }

    // A new instance starts with an empty plug-in folder: the points come from the project alone.
    ProcessorRig rig(441);
    rig.useHardCuts();
    rig.processor.setStateInformation(project.getData(), (int)project.getSize());
    ASSERT_TRUE(rig.engine.waitForRestore());
    ASSERT_EQ(rig.processor.getNumEntries(), 1);
    EXPECT_EQ(rig.processor.getEntry(0)->getHotCue(2), 0.5f);
    EXPECT_EQ(rig.processor.getEntry(0)->getHotCue(5), 0.75f);
    const auto editor = openEditor(rig.processor);
    rig.processor.selectTrack(0);
    rig.engine.togglePlay();
    rig.renderBlocks(3);

    ASSERT_TRUE(press(*editor, '2'));
    const auto heard = rig.renderHeard();
    // The resampler's few buffered samples first, then the file from the hot cue's frame on.
    EXPECT_TRUE(
        isRun(heard, PlayerRig::resamplerLookAhead, heard.size() - PlayerRig::resamplerLookAhead, 3, 22050));
    ASSERT_TRUE(press(*editor, '5'));
    const auto next = rig.renderHeard();
    EXPECT_TRUE(
        isRun(next, PlayerRig::resamplerLookAhead, next.size() - PlayerRig::resamplerLookAhead, 3, 33075));
}

// A picture for a person: a real waveform with all eight hot cues, the segue and the intro, saved in
// <build>/evidence like the other views' pictures.
TEST(EditorEvidenceImages, WaveformWithHotCuesSegueAndIntro)
{
    const editortest::ScopedDefaultTheme theme;
    editortest::ProcessorWithTracks tracks;
    const auto file = tracks.folder.file("Night Ferry.wav");
    constexpr double sampleRate = 22050.0;
    ASSERT_TRUE(fixtures::writeAudioFile(file, sampleRate, 2, (juce::int64)(30.0 * sampleRate),
                                         fixtures::swellingTone(sampleRate, 4.0, 0.15, 0.8), 16));
    tracks.processor.addFile(file);
    auto* entry = tracks.processor.getEntry(0);
    entry->setCue(1.5f);
    entry->setIntro(6.0f);
    for (int n = 1; n <= PlaylistEntry::numHotCues; ++n)
        entry->setHotCue(n, 3.0f * (float)n);
    entry->setSegue(27.5f);
    tracks.processor.setEntryPosition(entry, 16.2f);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    WaveformView view(tracks.processor, formats);
    view.setSize(784, 160);
    view.setEntry(entry);
    view.timerCallback();
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;
    while (!view.getThumbnail().isFullyLoaded() && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep(10);
    ASSERT_TRUE(view.getThumbnail().isFullyLoaded());

    const auto image = view.createComponentSnapshot(view.getLocalBounds());
    const auto folder = pixels::evidenceFolder();
    ASSERT_TRUE(folder.createDirectory());
    const auto png = folder.getChildFile("waveform-hot-cues.png");
    ASSERT_TRUE(pixels::savePng(image, png));
    EXPECT_GT(png.getSize(), 1000);
    std::cout << "evidence: " << png.getFullPathName() << std::endl;

    // Every mark is in the picture, over the waveform.
    for (int n = 1; n <= PlaylistEntry::numHotCues; ++n)
    {
        const auto x = juce::roundToInt(view.timeToX(3.0 * n));
        EXPECT_TRUE(closeTo(image.getPixelAt(x, 80), WaveformCueMarks::hotCueColour(n))) << n;
    }
    EXPECT_TRUE(
        closeTo(image.getPixelAt(juce::roundToInt(view.timeToX(27.5)), 80), WaveformCueMarks::segueColour()));
    EXPECT_GT(countPixels(image, image.getBounds(),
                          [](juce::Colour c) { return closeTo(c, juce::Colours::lightblue, 10); }),
              500);
}
