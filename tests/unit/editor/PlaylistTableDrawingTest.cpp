#include "WindowTestSupport.h"

#include "editor/PathElision.h"
#include "editor/StopMarkSymbol.h"

#include <gtest/gtest.h>

using pixels::blankImage;
using pixels::countPixels;
using windowtest::EditorRig;
using windowtest::transparentImage;

namespace
{
constexpr int cellWidth = 200;
constexpr int cellHeight = 20;

juce::Image paintCell(ReelboxEditor& editor, int row, int columnId)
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

// The selected row's text is readable on its light grey (white on it had 2.5:1); text on the
// other rows stays white.
TEST(PlaylistRows, TextOnTheSelectedRowHasAContrastOfAtLeastFourAndAHalf)
{
    EditorRig rig;
    rig.processor.addFile(rig.writeTrack("song.wav", 1.0, "Title", "Artist"));
    auto& model = rig.editor->getPlaylistTableModel();
    for (const auto selected : {true, false})
    {
        SCOPED_TRACE(selected ? "selected" : "not selected");
        // The table's own ground under the row, as the list box paints it.
        auto image = blankImage(cellWidth, cellHeight,
                                rig.editor->getPlaylistTable().findColour(juce::ListBox::backgroundColourId));
        juce::Graphics g(image);
        model.paintRowBackground(g, 0, cellWidth, cellHeight, selected);
        const auto ground = image.getPixelAt(cellWidth - 3, 1);
        model.paintCell(g, 0, 2, cellWidth, cellHeight, selected);
        const auto contrast = pixels::strongestContrast(image, {0, 0, cellWidth - 1, cellHeight}, ground);
        EXPECT_GE(contrast, 4.5);
        if (!selected)
        {
            EXPECT_GT(countPixels(image, {0, 0, cellWidth - 1, cellHeight},
                                  [](juce::Colour c) { return c.getBrightness() > 0.95f; }),
                      10);
        }
    }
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

// A marked row carries a stop square in its first column: after the play marker on the current
// row, at the start otherwise, with the text moved along so that nothing covers it.
TEST(PlaylistRows, AStopMarkIsASquareInTheFirstColumnBeforeTheText)
{
    EditorRig rig;
    rig.addTrack("a.wav");
    rig.addTrack("b.wav");
    rig.addTrack("c.wav");
    rig.processor.selectTrack(1);
    rig.processor.getEntry(0)->setStopMark(true);
    rig.processor.getEntry(1)->setStopMark(true);
    const juce::Rectangle<int> cell(0, 0, cellWidth - 1, cellHeight);
    const auto isStopRed = [](juce::Colour c) { return c == juce::Colour(StopMarkSymbol::colourArgb); };
    // The theme's white text.
    const auto isText = [](juce::Colour c)
    { return c.getAlpha() > 128 && c.getBrightness() > 0.9f && c.getSaturation() < 0.1f; };

    struct Case
    {
        int row;
        int squareLeft; // -1: no square
    };
    // Rows of 20 pixels take an 8-pixel square, centred; the current row's play marker takes 18.
    for (const auto& c : {Case{0, 4}, Case{1, 20}, Case{2, -1}})
    {
        SCOPED_TRACE(c.row);
        const auto image = paintCell(*rig.editor, c.row, ReelboxEditor::fileColumn);
        if (c.squareLeft < 0)
        {
            EXPECT_EQ(countPixels(image, cell, isStopRed), 0);
            continue;
        }
        const juce::Rectangle<int> square(c.squareLeft, 6, 8, 8);
        EXPECT_EQ(countPixels(image, square, isStopRed), 64);
        EXPECT_EQ(countPixels(image, cell, isStopRed), 64) << "nothing else in its colour";
        EXPECT_EQ(countPixels(image, {0, 0, square.getRight() + 2, cellHeight}, isText), 0)
            << "the text starts after the square";
        EXPECT_GT(countPixels(image, cell, isText), 10);
    }

    // Only the first column carries it, whichever column the user moved to the front.
    EXPECT_EQ(countPixels(paintCell(*rig.editor, 0, ReelboxEditor::titleColumn), cell, isStopRed), 0);
    rig.editor->getPlaylistTable().getHeader().moveColumn(ReelboxEditor::titleColumn, 0);
    EXPECT_EQ(countPixels(paintCell(*rig.editor, 0, ReelboxEditor::titleColumn), cell, isStopRed), 64);
    EXPECT_EQ(countPixels(paintCell(*rig.editor, 0, ReelboxEditor::fileColumn), cell, isStopRed), 0);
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
    auto image = paintCell(*rig.editor, 0, ReelboxEditor::lufsColumn);
    EXPECT_EQ(textPixels(image, 0, cellWidth - 1), 0) << "nothing before the measurement";

    entry->setLoudness(-14.2f, -3.0f);
    image = paintCell(*rig.editor, 0, ReelboxEditor::lufsColumn);
    EXPECT_GT(textPixels(image, cellWidth / 2, cellWidth - 1), 10) << "the value, on the right";
    EXPECT_EQ(textPixels(image, 0, cellWidth / 2), 0);

    // "-14.2" and "silent" are different texts.
    entry->setLoudness(-100.0f, -100.0f);
    const auto silent = paintCell(*rig.editor, 0, ReelboxEditor::lufsColumn);
    EXPECT_GT(textPixels(silent, cellWidth / 2, cellWidth - 1), 10);
    int differing = 0;
    for (int y = 0; y < cellHeight; ++y)
        for (int x = 0; x < cellWidth; ++x)
            differing += silent.getPixelAt(x, y) != image.getPixelAt(x, y) ? 1 : 0;
    EXPECT_GT(differing, 10);
}

// A row whose file is gone or unreadable says so in the title column, in dimmed text in every
// column; a readable row is drawn in the full text colour.
TEST(PlaylistCells, MissingAndUnreadableFilesAreDimmedAndNamedInTheTitleColumn)
{
    EditorRig rig;
    rig.processor.addFile(rig.writeTrack("fine.wav", 1.0, "Fine", "Band"));
    rig.processor.addFile(rig.folder.file("gone.wav"));
    const auto broken = rig.folder.file("broken.wav");
    ASSERT_TRUE(broken.replaceWithText("not audio"));
    rig.processor.addFile(broken);
    const auto deletedLater = rig.writeTrack("deleted later.wav", 1.0, "Later", "Band");
    rig.processor.addFile(deletedLater);
    ASSERT_TRUE(deletedLater.deleteFile());
    ASSERT_EQ(rig.processor.getNumEntries(), 4);

    // Opaque text pixels, and how bright the brightest of them is.
    auto brightestText = [](const juce::Image& image)
    {
        float brightest = 0.0f;
        for (int y = 0; y < cellHeight; ++y)
            for (int x = 0; x < cellWidth - 1; ++x)
            {
                const auto c = image.getPixelAt(x, y);
                brightest = juce::jmax(brightest, (float)c.getAlpha() / 255.0f);
            }
        return brightest;
    };
    auto& model = rig.editor->getPlaylistTableModel();
    auto paintRow = [&](int row, int columnId)
    {
        auto image = transparentImage(cellWidth, cellHeight);
        juce::Graphics g(image);
        model.paintRowBackground(g, row, cellWidth, cellHeight, false);
        model.paintCell(g, row, columnId, cellWidth, cellHeight, false);
        return image;
    };

    EXPECT_GT(brightestText(paintRow(0, 2)), 0.95f) << "a readable row is drawn at full strength";
    for (const auto row : {1, 2, 3})
    {
        SCOPED_TRACE(rig.processor.getEntry(row)->getPath());
        for (const auto columnId : {1, 2})
        {
            const auto strength = brightestText(paintRow(row, columnId));
            EXPECT_GT(strength, 0.3f) << columnId;
            EXPECT_LT(strength, 0.6f) << columnId;
        }
    }

    // The words themselves: the title cell of a missing file draws what a cell of the word draws.
    auto textImage = [](const juce::String& text)
    {
        auto image = transparentImage(cellWidth, cellHeight);
        juce::Graphics g(image);
        g.setColour(juce::Colours::white.withAlpha(0.5f));
        g.drawText(text, 2, 0, cellWidth - 4, cellHeight, juce::Justification::centredLeft, true);
        return image;
    };
    auto sameInk = [](const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < cellHeight; ++y)
            for (int x = 0; x < cellWidth - 1; ++x)
                if (std::abs(a.getPixelAt(x, y).getAlpha() - b.getPixelAt(x, y).getAlpha()) > 8)
                    return false;
        return true;
    };
    EXPECT_TRUE(sameInk(paintRow(1, 2), textImage("missing")));
    EXPECT_TRUE(sameInk(paintRow(2, 2), textImage("unreadable")));
    EXPECT_TRUE(sameInk(paintRow(3, 2), textImage("Later (missing)")));
}

// A playlist longer than the table shows its scroll bar's thumb at every size, the smallest one
// included, where the bar is only 60 pixels long.
TEST(PlaylistTable, ShowsTheScrollBarsThumbAtEverySize)
{
    EditorRig rig;
    const auto track = rig.writeTrack("a.wav");
    for (int i = 0; i < 150; ++i)
        rig.processor.addFile(track);
    ASSERT_EQ(rig.processor.getNumEntries(), 150);
    const juce::Colour thumb(0xffbbbbdd);

    for (const auto& size :
         {juce::Point<int>(700, 400), juce::Point<int>(700, 450), juce::Point<int>(1200, 900)})
    {
        SCOPED_TRACE(size.toString());
        rig.editor->setSize(size.x, size.y);
        rig.editor->timerCallback();
        auto& table = rig.editor->getPlaylistTable();
        auto* bar = &table.getVerticalScrollBar();
        ASSERT_TRUE(bar->isVisible());
        const auto barArea = rig.editor->getLocalArea(bar, bar->getLocalBounds());
        const auto image = rig.editor->createComponentSnapshot(rig.editor->getLocalBounds());
        EXPECT_GT(countPixels(image, barArea, [&](juce::Colour c) { return pixels::closeTo(c, thumb, 12); }),
                  4 * 8)
            << "bar " << barArea.toString();
    }
}

//==================================================================================================
// Measured one unit a character: the cases read as what fits.
TEST(PathElision, KeepsTheFileNameAndAsManyOfTheLastFoldersAsFit)
{
    const auto perCharacter = [](const juce::String& text) { return (float)text.length(); };
    struct Case
    {
        const char* path;
        float width;
        const char* shown;
    };
    const Case cases[] = {
        {"/music/show/song.wav", 40.0f, "/music/show/song.wav"},       // fits: whole
        {"/music/show/song.wav", 20.0f, "/music/show/song.wav"},       // just fits
        {"/music/show/song.wav", 19.0f, "\xe2\x80\xa6/show/song.wav"}, // the first folder goes
        {"/music/show/song.wav", 10.0f, "\xe2\x80\xa6/song.wav"},      // only the name
        {"/music/show/song.wav", 9.0f, "\xe2\x80\xa6song.wav"},        // the name's start goes
        {"/music/show/song.wav", 4.0f, "\xe2\x80\xa6wav"},
        {"/music/show/song.wav", 1.0f, "\xe2\x80\xa6"},
        {"/music/show/song.wav", 0.5f, ""},
        {"C:\\Show\\Deep\\Folder\\jingle.flac", 23.0f, "\xe2\x80\xa6\\Folder\\jingle.flac"},
        {"song.wav", 5.0f, "\xe2\x80\xa6.wav"}, // no folder at all
        {"/a/b/", 3.0f,
         "\xe2\x80\xa6"
         "b/"}, // a trailing separator stays with its name
    };
    for (const auto& c : cases)
        EXPECT_EQ(PathElision::fit(juce::String::fromUTF8(c.path), c.width, perCharacter),
                  juce::String::fromUTF8(c.shown))
            << c.path << " in " << c.width;
}

// The cell draws the shortened path, which ends in the file name, and its tooltip holds the whole.
TEST(PlaylistCells, ALongPathKeepsItsFileNameInSightAndInTheTooltip)
{
    EditorRig rig;
    juce::String deep;
    for (int i = 0; i < 12; ++i)
        deep << "a rather long folder name " << i << "/";
    rig.processor.addFile(rig.writeTrack(deep + "the jingle.wav"));
    const auto path = rig.processor.getEntry(0)->getPath();
    auto& model = rig.editor->getPlaylistTableModel();

    // The first column: after the current-track marker's place (none here), text from x 2.
    const auto drawn = paintCell(*rig.editor, 0, ReelboxEditor::fileColumn);
    auto expected = transparentImage(cellWidth, cellHeight);
    {
        juce::Graphics g(expected);
        const auto shown = PathElision::fit(path, (float)(cellWidth - 4), g.getCurrentFont());
        EXPECT_TRUE(shown.endsWith("/the jingle.wav")) << shown;
        g.setColour(rig.editor->getPlaylistTable().findColour(juce::ListBox::textColourId, false));
        g.drawText(shown, 2, 0, cellWidth - 4, cellHeight, juce::Justification::centredLeft, true);
        g.setColour(juce::Colour(0xff000000));
        g.fillRect(cellWidth - 1, 0, 1, cellHeight);
    }
    int differing = 0;
    for (int y = 0; y < cellHeight; ++y)
        for (int x = 0; x < cellWidth; ++x)
            differing += drawn.getPixelAt(x, y) != expected.getPixelAt(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(model.getCellTooltip(0, ReelboxEditor::fileColumn), path);
    EXPECT_EQ(model.getCellTooltip(0, ReelboxEditor::titleColumn), juce::String());
    EXPECT_EQ(model.getCellTooltip(5, ReelboxEditor::fileColumn), juce::String());
}
