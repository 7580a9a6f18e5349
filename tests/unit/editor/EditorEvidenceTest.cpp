#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

// Renders the whole editor with a tagged playlist, one track playing with its cue and loop set,
// and saves the picture to <build>/evidence for a person to look at. The checks make sure the
// picture shows what it is meant to show.
namespace
{
struct Track
{
    const char* file;
    const char* title;
    const char* artist;
    double seconds;
};
} // namespace

TEST(EditorEvidence, WholeEditorWithATaggedPlaylistAndAPlayingTrack)
{
    windowtest::EditorRig rig;
    const std::vector<Track> tracks{
        {"Morning Ferry.wav", "Morning Ferry", "The Quay Street Band", 42.0},
        {"Harbour Lights.wav", "Harbour Lights", "The Quay Street Band", 30.0},
        {"Low Tide.aiff", "Low Tide", "Mara Ellison", 25.0},
        {"Signal Fires.wav", "Signal Fires", "North Pier Collective", 36.0},
        {"Lantern Walk.wav", "Lantern Walk", "Mara Ellison", 28.0},
        {"Last Boat Home.aif", "Last Boat Home", "The Quay Street Band", 33.0},
    };
    constexpr double rate = 22050.0;
    for (size_t i = 0; i < tracks.size(); ++i)
    {
        const auto file = rig.folder.file(juce::String("Harbour Sessions/") + tracks[i].file);
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE(fixtures::writeAudioFile(file, rate, 2, (juce::int64)(tracks[i].seconds * rate),
                                             fixtures::swellingTone(rate, 3.0 + (double)i, 0.1, 0.85), 16));
        ASSERT_TRUE(fixtures::writeTags(file, tracks[i].title, tracks[i].artist));
        rig.processor.addFile(file);
    }
    ASSERT_EQ(rig.processor.getNumEntries(), (int)tracks.size());

    auto* playing = rig.processor.getEntry(1);
    playing->setCue(3.0f);
    playing->setLoopStart(8.0f);
    playing->setLoopEnd(14.5f);
    rig.processor.selectTrack(1);
    rig.processor.setEntryPosition(playing, 11.25f);
    rig.processor.looping = true;
    rig.processor.stopped = false;

    auto& editor = *rig.editor;
    ASSERT_EQ(editor.getBounds(), juce::Rectangle<int>(0, 0, 800, 500));
    editor.timerCallback();
    ASSERT_EQ(editor.getWaveformView().getEntry(), playing);
    editor.getWaveformView().timerCallback();

    // The thumbnail is built on its own thread and announces itself with change messages.
    ASSERT_TRUE(windowtest::pumpMessagesUntil(
        [&editor] { return editor.getWaveformView().getThumbnail().isFullyLoaded(); }));
    editor.timerCallback();

    const auto folder = pixels::evidenceFolder();
    ASSERT_TRUE(folder.createDirectory());
    const auto image = editor.createComponentSnapshot(editor.getLocalBounds());
    const auto file = folder.getChildFile("editor.png");
    ASSERT_TRUE(pixels::savePng(image, file));
    std::cout << "evidence: " << file.getFullPathName() << std::endl;

    // The row of the playing track is selected and marked, the others show their tags.
    const auto table = editor.getPlaylistTable().getBounds();
    const auto row1Y = table.getY() + 2 + 20 + 20 + 10;
    // Sampled right of the last column, where no cell text can fall whatever the fixture paths are.
    EXPECT_EQ(image.getPixelAt(table.getRight() - 30, row1Y), juce::Colour(0xffa4a4a4));
    int orange = 0;
    for (int x = table.getX() + 2; x < table.getX() + 18; ++x)
        for (int y = row1Y - 6; y < row1Y + 6; ++y)
            if (image.getPixelAt(x, y).getRed() > 200 && image.getPixelAt(x, y).getBlue() < 80)
                ++orange;
    EXPECT_GT(orange, 10);

    // The waveform view shows the loop region in blue and the cue line in white.
    auto& view = editor.getWaveformView();
    const auto loopX = view.getX() + juce::roundToInt(view.timeToX(11.0));
    const auto loopPixel = image.getPixelAt(loopX, view.getY() + 4);
    EXPECT_GT(loopPixel.getBlue(), loopPixel.getRed() + 30);
    const auto cueX = view.getX() + juce::roundToInt(view.timeToX(3.0)) + 1;
    EXPECT_GT(image.getPixelAt(cueX, view.getY() + 4).getBrightness(), 0.8f);

    // A second picture with another row selected: the marker still shows which track plays.
    editor.getPlaylistTable().selectRow(3);
    const auto other = editor.createComponentSnapshot(editor.getLocalBounds());
    ASSERT_TRUE(pixels::savePng(other, folder.getChildFile("editor-other-row-selected.png")));
    EXPECT_NE(other.getPixelAt(table.getX() + 200, row1Y), juce::Colour(0xffa4a4a4));

    // The about panel over the editor.
    editor.buttonClicked(&editor.getCommandButton(ReelboxEditor::aboutCommand));
    ASSERT_TRUE(editor.getAboutPanel().isVisible());
    ASSERT_TRUE(pixels::savePng(editor.createComponentSnapshot(editor.getLocalBounds()),
                                folder.getChildFile("editor-about.png")));

    // The progress box of a background scan whose files are read but not yet in the playlist.
    editor.getAboutPanel().setVisible(false);
    auto& job =
        FolderScanJob::addInBackground(rig.processor.getEngine(), {rig.folder.file("Harbour Sessions")});
    ASSERT_TRUE(job.waitForWorker(20000));
    editor.getScanProgressWindow().showIfScanning();
    ASSERT_TRUE(editor.getScanProgressWindow().isVisible());
    ASSERT_TRUE(pixels::savePng(editor.createComponentSnapshot(editor.getLocalBounds()),
                                folder.getChildFile("editor-scanning.png")));
    ASSERT_TRUE(windowtest::waitForScan(rig.processor));
}
