#include "WindowTestSupport.h"

#include <gtest/gtest.h>

using pixels::countPixels;
using windowtest::EditorRig;
using windowtest::transparentImage;

namespace
{
constexpr int cellWidth = 200;
constexpr int cellHeight = 20;

juce::Image paintCell(ReplayProcessorEditor& editor, int row, int columnId)
{
    auto image = transparentImage(cellWidth, cellHeight);
    juce::Graphics g(image);
    editor.getPlaylistTableModel().paintCell(g, row, columnId, cellWidth, cellHeight, false);
    return image;
}

bool isOrange(juce::Colour c)
{
    return c.getAlpha() > 200 && c.getRed() > 200 && c.getGreen() > 120 && c.getGreen() < 190 &&
           c.getBlue() < 60;
}

bool isDrawn(juce::Colour c)
{
    return c.getAlpha() > 0;
}
} // namespace

TEST(PlaylistCells, ARowNoLongerInThePlaylistDrawsOnlyTheSeparator)
{
    EditorRig rig;
    rig.addTrack("a.wav");
    for (const auto columnId : {1, 2, 3, 7})
    {
        const auto image = paintCell(*rig.editor, 5, columnId);
        EXPECT_EQ(countPixels(image, {0, 0, cellWidth - 1, cellHeight}, isDrawn), 0) << columnId;
        for (int y = 0; y < cellHeight; ++y)
            EXPECT_EQ(image.getPixelAt(cellWidth - 1, y), juce::Colour(0xff000000));
    }
}

TEST(PlaylistCells, ShowPathTitleAndArtistByColumn)
{
    EditorRig rig;
    rig.processor.addFile(rig.writeTrack("song.wav", 1.0, "Title", "Artist"));
    rig.processor.addFile(rig.writeTrack("untagged.wav"));

    for (const auto columnId : {1, 2, 3})
    {
        const auto image = paintCell(*rig.editor, 0, columnId);
        // White text of the theme's ListBox::textColourId.
        EXPECT_GT(countPixels(image, {0, 0, cellWidth - 1, cellHeight},
                              [](juce::Colour c) { return c.getAlpha() > 128 && c.getBrightness() > 0.9f; }),
                  10)
            << columnId;
        EXPECT_EQ(image.getPixelAt(cellWidth - 1, 10), juce::Colour(0xff000000));
    }
    // An unknown column and an empty tag draw no text.
    EXPECT_EQ(countPixels(paintCell(*rig.editor, 0, 9), {0, 0, cellWidth - 1, cellHeight}, isDrawn), 0);
    EXPECT_EQ(countPixels(paintCell(*rig.editor, 1, 2), {0, 0, cellWidth - 1, cellHeight}, isDrawn), 0);
}

TEST(PlaylistRows, TheSelectedRowIsHighlightedInTheBrightenedOutlineColour)
{
    EditorRig rig;
    auto selected = transparentImage(50, 20);
    {
        juce::Graphics g(selected);
        rig.editor->getPlaylistTableModel().paintRowBackground(g, 0, 50, 20, true);
    }
    EXPECT_EQ(selected.getPixelAt(25, 10), juce::Colour(0xffa4a4a4));

    auto unselected = transparentImage(50, 20);
    {
        juce::Graphics g(unselected);
        rig.editor->getPlaylistTableModel().paintRowBackground(g, 0, 50, 20, false);
    }
    EXPECT_EQ(countPixels(unselected, unselected.getBounds(), isDrawn), 0);
}

TEST(PlaylistRows, TheCurrentTrackIsMarkedInTheFirstColumnFilledWhilePlaying)
{
    EditorRig rig;
    rig.addTrack("a.wav");
    rig.addTrack("b.wav");
    rig.processor.selectTrack(1);
    const juce::Rectangle<int> markerArea(0, 0, 16, cellHeight);

    const auto paused = countPixels(paintCell(*rig.editor, 1, 1), markerArea, isOrange);
    rig.processor.stopped = false;
    const auto playing = countPixels(paintCell(*rig.editor, 1, 1), markerArea, isOrange);
    EXPECT_GT(paused, 5);
    EXPECT_GT(playing, paused + 10);

    // Not on other rows, not in other columns.
    EXPECT_EQ(countPixels(paintCell(*rig.editor, 0, 1), markerArea, isOrange), 0);
    EXPECT_EQ(countPixels(paintCell(*rig.editor, 1, 2), markerArea, isOrange), 0);

    // The marker follows the column the user moved to the front.
    rig.editor->getPlaylistTable().getHeader().moveColumn(2, 0);
    EXPECT_GT(countPixels(paintCell(*rig.editor, 1, 2), markerArea, isOrange), 5);
    EXPECT_EQ(countPixels(paintCell(*rig.editor, 1, 1), markerArea, isOrange), 0);
}

TEST(PlaylistCells, LoudnessShowsRightAlignedOnceMeasured)
{
    EditorRig rig;
    rig.addTrack("a.wav");
    auto* entry = rig.processor.getEntry(0);
    auto textPixels = [](const juce::Image& image, int fromX, int toX)
    {
        return countPixels(image, {fromX, 0, toX - fromX, cellHeight},
                           [](juce::Colour c) { return c.getAlpha() > 128 && c.getBrightness() > 0.9f; });
    };

    entry->setLoudness(std::nanf(""), std::nanf(""));
    auto image = paintCell(*rig.editor, 0, ReplayProcessorEditor::lufsColumn);
    EXPECT_EQ(textPixels(image, 0, cellWidth - 1), 0) << "nothing before the measurement";

    entry->setLoudness(-14.2f, -3.0f);
    image = paintCell(*rig.editor, 0, ReplayProcessorEditor::lufsColumn);
    EXPECT_GT(textPixels(image, cellWidth / 2, cellWidth - 1), 10) << "the value, on the right";
    EXPECT_EQ(textPixels(image, 0, cellWidth / 2), 0);

    // "-14.2" and "silent" are different texts.
    entry->setLoudness(-100.0f, -100.0f);
    const auto silent = paintCell(*rig.editor, 0, ReplayProcessorEditor::lufsColumn);
    EXPECT_GT(textPixels(silent, cellWidth / 2, cellWidth - 1), 10);
    int differing = 0;
    for (int y = 0; y < cellHeight; ++y)
        for (int x = 0; x < cellWidth; ++x)
            differing += silent.getPixelAt(x, y) != image.getPixelAt(x, y) ? 1 : 0;
    EXPECT_GT(differing, 10);
}
