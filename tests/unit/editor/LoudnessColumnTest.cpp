#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using pixels::countPixels;
using windowtest::EditorRig;
using windowtest::pumpMessagesUntil;

// The LUFS column along the user's road: the processor's timer hands the background analyzer's
// result to the entry, and the open editor must show it. The table is buffered to an image, as a
// window's backing store is: a cell that nobody repaints keeps its old pixels, so the picture shows
// what the user would see, not what a fresh paint would draw.
TEST(LoudnessColumn, TheCellShowsTheValueTheBackgroundAnalyzerDelivered)
{
    EditorRig rig;
    const auto file = rig.folder.file("loud.wav");
    ASSERT_TRUE(
        fixtures::writeAudioFile(file, 8000.0, 1, 8000 * 2, fixtures::sine(1000.0, 8000.0, 0.25f), 16));
    rig.processor.addFile(file);
    ASSERT_EQ(rig.processor.getNumEntries(), 1);
    auto* entry = rig.processor.getEntry(0);

    auto& table = rig.editor->getPlaylistTable();
    table.setBufferedToImage(true);
    // The cell in the editor's coordinates.
    const auto cell = table.getCellPosition(ReelboxEditor::lufsColumn, 0, true)
                          .translated(table.getX(), table.getY())
                          .reduced(1, 2);
    // The screen: painted again after every message, as a window's peer repaints what was
    // invalidated; the buffered table re-renders only what the editor repainted.
    juce::Image screen;
    auto pumpShowing = [&](const std::function<bool()>& done)
    {
        return pumpMessagesUntil(
            [&]
            {
                screen = rig.editor->createComponentSnapshot(rig.editor->getLocalBounds());
                return done();
            });
    };
    auto textPixels = [&]
    {
        return countPixels(screen, cell,
                           [](juce::Colour c) { return c.getAlpha() > 128 && c.getBrightness() > 0.9f; });
    };

    ASSERT_FALSE(entry->isLoudnessMeasured())
        << "the analyzer must not have delivered before the first picture";
    pumpShowing([] { return true; });
    EXPECT_EQ(textPixels(), 0) << "an unmeasured file shows an empty cell";

    ASSERT_TRUE(pumpShowing([entry] { return entry->isLoudnessMeasured(); }));
    // A 1 kHz tone at a quarter of full scale. The cell shows it once the editor's timer has looked
    // (a few of its periods).
    EXPECT_NEAR(entry->getLoudness(), -12.0f, 1.0f);
    const auto deadline = juce::Time::getMillisecondCounter() + 1000;
    pumpShowing([deadline] { return juce::Time::getMillisecondCounter() > deadline; });
    EXPECT_GT(textPixels(), 10) << "the measured value is drawn";
}
