#include "EditorTestSupport.h"

#include "editor/WaveformPointMenu.h"
#include "editor/WaveformView.h"

#include <gtest/gtest.h>

using editortest::blended;
using editortest::closeTo;
using editortest::countPixels;

// What the waveform view shows of an entry's points beside the waveform itself, and when: fades
// set while paused, and no mark over the text of a file it cannot show.
namespace
{
const juce::Colour darkgrey(0xff555555);
} // namespace

class WaveformPointsShown : public ::testing::Test
{
protected:
    editortest::ProcessorWithTracks tracks;
    ReelboxProcessor& processor = tracks.processor;
    juce::AudioFormatManager formats;

    void SetUp() override { formats.registerBasicFormats(); }
};

// Fades set while the track is paused show at once over the whole view, the shade far from where the
// menu was as well: from the waveform's menu (its callback repaints the view), and from anywhere
// else (the table, a remote) at the view's next look. The view is buffered to an image, so a
// snapshot shows what was last painted until the view asks to be repainted.
TEST_F(WaveformPointsShown, FadesSetWhilePausedAreShownOverTheWholeView)
{
    const auto shaded = blended(darkgrey, juce::Colours::black, 0x7F);
    for (const auto fromTheMenu : {true, false})
    {
        SCOPED_TRACE(fromTheMenu ? "from the menu" : "from elsewhere");
        auto* entry = tracks.addTrack("twenty" + juce::String((int)fromTheMenu) + ".wav", 20.0);
        juce::Component editor;
        editor.setSize(400, 160);
        WaveformView view(processor, formats);
        editor.addAndMakeVisible(view);
        view.setBounds(editor.getLocalBounds());
        view.setBufferedToImage(true);
        ASSERT_TRUE(processor.stopped.load());
        // In the middle: the view shows 0 to 20 s, 20 pixels a second.
        processor.setEntryPosition(entry, 10.0f);
        view.setEntry(entry);
        view.timerCallback();
        const auto pixelAt = [&editor](int x, int y)
        { return editor.createComponentSnapshot(editor.getLocalBounds()).getPixelAt(x, y); };
        ASSERT_TRUE(closeTo(pixelAt(30, 20), darkgrey));

        // A fade-in to 8 s from the cue at 0, and a fade-out from 12 s.
        if (fromTheMenu)
        {
            view.createMenuCallback(8.0f)->modalStateFinished(WaveformPointMenu::fadeInItem);
            view.createMenuCallback(12.0f)->modalStateFinished(WaveformPointMenu::fadeOutItem);
        }
        else
        {
            entry->setFadeIn(8.0f);
            entry->setFadeOut(8.0f);
            view.lookWhilePaused();
        }
        // 1.5 s into the fade-in and 1.5 s before the end: both shaded above their curves.
        EXPECT_TRUE(closeTo(pixelAt(30, 20), shaded)) << pixelAt(30, 20).toString();
        EXPECT_TRUE(closeTo(pixelAt(370, 20), shaded)) << pixelAt(370, 20).toString();
        EXPECT_TRUE(closeTo(pixelAt(220, 20), darkgrey)) << "between the fades, clear of the play head";
    }
}

// A missing file's text is not crossed by the play-head, cue or loop marks, though the view showed
// a track just before (whose range it keeps).
TEST_F(WaveformPointsShown, NoMarkCrossesTheTextOfAFileThatCannotBeShown)
{
    auto* readable = tracks.addTrack("ten.wav", 10.0);
    const auto missing = tracks.folder.file("gone/missing.wav");
    processor.addFile(missing);
    auto* gone = processor.getEntry(1);
    gone->setCue(0.0f);

    WaveformView view(processor, formats);
    view.setSize(400, 160);
    view.setEntry(readable);
    view.setEntry(gone);
    view.timerCallback();
    ASSERT_TRUE(view.getMessageText().startsWith("File not found: "));

    // By hue, so that the marks' anti-aliased edges count too: the play head red, the cue white,
    // the loop region's blue darker than the ground; the text's light blue is none of these.
    const auto image = view.createComponentSnapshot(view.getLocalBounds());
    const auto isPlayHead = [](juce::Colour c) { return c.getRed() - c.getGreen() > 40; };
    const auto isCue = [](juce::Colour c)
    {
        const auto lowest = juce::jmin(c.getRed(), c.getGreen(), c.getBlue());
        const auto highest = juce::jmax(c.getRed(), c.getGreen(), c.getBlue());
        return lowest > 0x90 && highest - lowest < 20;
    };
    const auto isLoop = [](juce::Colour c) { return c.getRed() < 0x50 && c.getBlue() - c.getRed() > 40; };
    // Above the scroll bar (14 pixels), where the marks would be.
    const juce::Rectangle<int> marksArea(0, 0, 400, 146);
    EXPECT_EQ(countPixels(image, marksArea, isPlayHead), 0);
    EXPECT_EQ(countPixels(image, marksArea, isCue), 0);
    EXPECT_EQ(countPixels(image, marksArea, isLoop), 0);
    EXPECT_GT(countPixels(image, {0, 40, 400, 80},
                          [](juce::Colour c) { return closeTo(c, juce::Colours::lightblue, 24); }),
              20);
}
