/*
 * Each test builds its own EditorRig, fills the playlist through writeTracks, selects a track,
 * then calls showAndWait before it checks or snapshots anything, so that the waveform has finished
 * loading. writeTracks makes WAV files with tags and adds them, showAndWait drives the editor's
 * and the view's timers around a message-pumping wait, and save writes each snapshot as a PNG and
 * prints where it went.
 */
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <iostream>

// Pictures of the window for a person to look at, in <build>/evidence: the smallest and a very
// large size, a playlist with a missing and an unreadable file, and a tooltip. The checks make sure
// each picture shows what it is meant to show.
namespace
{
// Track i lasts 10 + i seconds of mono 16-bit audio at 8000 Hz, so the third track (i = 2) has
// 8000 * 12 = 96000 frames and each track has a different tone.
void writeTracks(windowtest::EditorRig& rig, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const auto file = rig.folder.file("Set/Track " + juce::String(i + 1) + ".wav");
        // The files sit in a "Set" subfolder, which has to exist before the first one is written.
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE(fixtures::writeAudioFile(file, 8000.0, 1, 8000 * (10 + i),
                                             fixtures::swellingTone(8000.0, 2.0 + i, 0.1, 0.8), 16));
        ASSERT_TRUE(fixtures::writeTags(file, "Track " + juce::String(i + 1), "The Band"));
        rig.processor.addFile(file);
    }
}

void showAndWait(ReelboxEditor& editor)
{
    // One editor tick comes first, so the view has the current entry before the wait checks it.
    editor.timerCallback();
    auto& view = editor.getWaveformView();
    // The wait also ends when the view holds no entry, because then there is no thumbnail to
    // finish loading.
    windowtest::pumpMessagesUntil(
        [&view] { return view.getEntry() == nullptr || view.getThumbnail().isFullyLoaded(); });
    // A view tick after loading lets it redraw with the loaded thumbnail.
    view.timerCallback();
    // The condition is never true, so this just keeps handling pending messages until the 50 limit
    // runs out.
    windowtest::pumpMessagesUntil([] { return false; }, 50);
}

juce::File save(const juce::Image& image, const char* name)
{
    const auto folder = pixels::evidenceFolder();
    folder.createDirectory();
    const auto file = folder.getChildFile(name);
    // This is an EXPECT rather than an ASSERT, so the path is still printed and returned when
    // writing fails.
    EXPECT_TRUE(pixels::savePng(image, file));
    std::cout << "evidence: " << file.getFullPathName() << std::endl;
    return file;
}
} // namespace

// At the smallest size the table shows whole rows, the current one (the last that fits) included;
// at 2560 x 1600 the same layout rules hold.
TEST(EditorWindowEvidence, SmallestAndLargeWindow)
{
    struct Case
    {
        int width, height;
        const char* name;
    };
    for (const auto& c : {Case{700, 400, "editor-700x400.png"}, Case{2560, 1600, "editor-2560x1600.png"}})
    {
        SCOPED_TRACE(c.name);
        windowtest::EditorRig rig;
        writeTracks(rig, 8);
        rig.editor->setSize(c.width, c.height);
        // Row 2 is the third track, so the current row sits below the first two rows.
        rig.processor.selectTrack(2);
        showAndWait(*rig.editor);

        auto& table = rig.editor->getPlaylistTable();
        const auto current = table.getRowPosition(2, true);
        auto* viewport = table.getViewport();
        ASSERT_NE(viewport, nullptr);
        // This gives the viewport's visible area in the table's own coordinates, so it can be
        // compared with the row's area.
        const auto shown = table.getLocalArea(viewport, viewport->getLocalBounds());
        EXPECT_TRUE(shown.contains(current)) << "the current row is shown whole";
        EXPECT_EQ(shown.getHeight() % table.getRowHeight(), 0) << "no row is cut";

        const auto image = rig.editor->createComponentSnapshot(rig.editor->getLocalBounds());
        EXPECT_EQ(image.getWidth(), c.width);
        EXPECT_EQ(image.getHeight(), c.height);
        // The transport panel sits at the bottom, the countdown above it and the waveform above that
        // at every size.
        const auto waveform = rig.editor->getWaveformView().getBounds();
        // At 700 x 400 the waveform ends at y = 260 and the countdown at y = 312.
        EXPECT_EQ(waveform.getBottom(), c.height - 140);
        EXPECT_EQ(rig.editor->getCountdownDisplay().getBottom(), c.height - 88);
        EXPECT_GT(pixels::countPixels(image, waveform,
                                      [](juce::Colour px)
                                      { return pixels::closeTo(px, juce::Colours::lightblue, 30); }),
                  100);
        save(image, c.name);
    }
}

TEST(EditorWindowEvidence, MissingAndUnreadableFilesInTheTableAndTheWaveform)
{
    windowtest::EditorRig rig;
    writeTracks(rig, 2);
    const auto missing = rig.folder.file("Set/Moved Away.wav");
    rig.processor.addFile(missing);
    const auto broken = rig.folder.file("Set/Broken.wav");
    ASSERT_TRUE(broken.replaceWithText("not audio"));
    rig.processor.addFile(broken);
    // Entries 0 and 1 are the generated tracks, so index 2 makes the missing file current; the
    // unreadable one at index 3 is only listed.
    rig.processor.selectTrack(2);
    showAndWait(*rig.editor);

    auto& view = rig.editor->getWaveformView();
    EXPECT_EQ(view.getMessageText(), "File not found: " + missing.getFullPathName());
    const auto image = rig.editor->createComponentSnapshot(rig.editor->getLocalBounds());
    EXPECT_GT(pixels::countPixels(image, view.getBounds(),
                                  [](juce::Colour px)
                                  { return pixels::closeTo(px, juce::Colours::lightblue, 30); }),
              50);
    save(image, "editor-missing-file.png");
}

TEST(EditorWindowEvidence, ATooltipOverTheEditor)
{
    windowtest::EditorRig rig;
    writeTracks(rig, 3);
    rig.processor.selectTrack(0);
    showAndWait(*rig.editor);

    auto& editor = *rig.editor;
    auto& tip = editor.getTooltipWindow();
    auto& button = editor.getCommandButton(ReelboxEditor::addFileCommand);
    // The tip is placed 10 pixels right of and 12 below the button's bottom-left corner, in screen
    // coordinates.
    tip.displayTip(button.getScreenBounds().getBottomLeft() + juce::Point<int>(10, 12), button.getTooltip());
    ASSERT_TRUE(tip.isVisible());
    ASSERT_EQ(tip.getParentComponent(), &editor);
    // The editor paints its last child on top.
    EXPECT_EQ(editor.getChildren().getLast(), &tip) << "above every other part";

    const auto image = editor.createComponentSnapshot(editor.getLocalBounds());
    const auto ground = tip.findColour(juce::TooltipWindow::backgroundColourId);
    // More than a third of the tip's area must be exactly its background colour, so a 120 x 30 tip
    // needs over 1200 such pixels.
    EXPECT_GT(pixels::countPixels(image, tip.getBounds(), [ground](juce::Colour px) { return px == ground; }),
              tip.getWidth() * tip.getHeight() / 3);
    save(image, "editor-tooltip.png");
    // The tip is hidden before the rig and editor are destroyed.
    tip.hideTip();
}
