#include "EditorTestSupport.h"
#include "WindowTestSupport.h"

#include "common/FrameIndex.h"
#include "editor/FileMarkerLayer.h"
#include "editor/FileMarkerMenu.h"
#include "editor/WaveformPointMenu.h"
#include "editor/WaveformView.h"
#include "support/MarkerChunks.h"
#include "support/ProcessorRig.h"

#include <gtest/gtest.h>

#include <iostream>

// The markers a file carries, in the editor: drawn on the waveform, listed in its right-click menu,
// and jumped to from there.
namespace
{
// The marker colour (green well above red and blue), told apart from the waveform's light blue,
// the grey background and the other lines even where text blends it with them.
bool isMarkerGreen(juce::Colour c)
{
    return c.getGreen() > c.getRed() + 30 && c.getGreen() > c.getBlue() + 20;
}

struct MenuItem
{
    int id;
    juce::String text;
};

// The items of the menu's "Markers" submenu; none when it has no such submenu.
std::vector<MenuItem> markerItems(const juce::PopupMenu& menu)
{
    std::vector<MenuItem> items;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (it.getItem().text == "Markers" && it.getItem().subMenu != nullptr)
            for (juce::PopupMenu::MenuItemIterator sub(*it.getItem().subMenu); sub.next();)
                items.push_back({sub.getItem().itemID, sub.getItem().text});
    return items;
}

// A WAV file with cue points at the frames and their names.
void addMarkers(const juce::File& file, const std::vector<juce::uint32>& frames,
                const std::vector<std::pair<juce::uint32, std::string>>& names)
{
    juce::MemoryBlock chunks = fixtures::cueChunk(fixtures::cuePointsAt(frames));
    const auto list = fixtures::labelList(names);
    chunks.append(list.getData(), list.getSize());
    ASSERT_TRUE(fixtures::appendChunks(file, chunks));
}
} // namespace

TEST(FileMarkerMenu, ItemsNameEachMarkerWithItsTimeAndLeadToItsFrame)
{
    struct TimeCase
    {
        double seconds;
        const char* text;
    };
    for (const auto& c : {TimeCase{0.0, "0:00.0"}, TimeCase{0.04, "0:00.0"}, TimeCase{0.05, "0:00.1"},
                          TimeCase{1.25, "0:01.3"}, TimeCase{59.96, "1:00.0"}, TimeCase{61.5, "1:01.5"},
                          TimeCase{3725.0, "62:05.0"}, TimeCase{-3.0, "0:00.0"}})
        EXPECT_EQ(FileMarkerMenu::formatTime(c.seconds), c.text) << c.seconds;

    const FileMarkers markers{{12345, "Verse"}, {66150, ""}, {2646000, "Outro"}};
    const auto menu = WaveformPointMenu::createMenu(false, nullptr, markers, 44100.0f);
    const auto items = markerItems(menu);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].text, "Verse (0:00.3)");
    EXPECT_EQ(items[1].text, "Marker 2 (0:01.5)");
    EXPECT_EQ(items[2].text, "Outro (1:00.0)");
    for (size_t i = 0; i < items.size(); ++i)
    {
        const auto position = FileMarkerMenu::positionOfItem(items[i].id, markers, 44100.0f);
        ASSERT_TRUE(position.has_value());
        EXPECT_EQ(FrameIndex::fromSeconds(*position, 44100.0f, 1 << 30), markers[i].frame);
    }
    // The waveform menu's own items are no markers.
    for (const auto id : {0, (int)WaveformPointMenu::cueItem, (int)WaveformPointMenu::stopMarkItem,
                          FileMarkerMenu::firstItemId + 3, FileMarkerMenu::firstItemId - 1})
        EXPECT_FALSE(FileMarkerMenu::positionOfItem(id, markers, 44100.0f).has_value()) << id;

    EXPECT_TRUE(markerItems(WaveformPointMenu::createMenu(false)).empty()) << "no markers, no submenu";
}

// Each marker is a one-pixel line over the waveform with its name beside the top, the name cut where
// the next marker's line begins; a marker without a name is a line alone. The picture is kept for a
// person to look at (<build>/evidence/file-markers.png).
TEST(FileMarkerDrawing, LinesAtTheMarkersWithTheirNamesCutBeforeTheNextLine)
{
    const editortest::ScopedDefaultTheme theme;
    editortest::ProcessorWithTracks tracks;
    constexpr double rate = 8000.0;
    const auto plain = tracks.folder.file("plain.wav");
    const auto marked = tracks.folder.file("marked.wav");
    for (const auto& file : {plain, marked})
        ASSERT_TRUE(fixtures::writeAudioFile(file, rate, 2, (juce::int64)(40.0 * rate),
                                             fixtures::swellingTone(rate, 4.0, 0.15, 0.7), 16));
    // 5 s, 10 s, 12 s and 30 s: 50, 100, 120 and 300 pixels across 400 pixels for 40 s.
    addMarkers(marked, {40000, 80000, 96000, 240000},
               {{1, "Intro"}, {2, "Verse with a name far too long for its room"}, {3, "Hook"}});
    tracks.processor.addFile(plain);
    tracks.processor.addFile(marked);
    ASSERT_EQ(tracks.processor.getEntry(1)->getFileMarkers().size(), 4u);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    WaveformView view(tracks.processor, formats);
    view.setSize(400, 160);
    const auto snapshot = [&view](PlaylistEntry* entry)
    {
        view.setEntry(entry);
        EXPECT_TRUE(windowtest::pumpMessagesUntil([&view] { return view.getThumbnail().isFullyLoaded(); }));
        view.setRange({0.0, 40.0});
        return view.createComponentSnapshot(view.getLocalBounds());
    };

    const auto withoutMarkers = snapshot(tracks.processor.getEntry(0));
    EXPECT_EQ(editortest::countPixels(withoutMarkers, {0, 0, 400, 160}, isMarkerGreen), 0)
        << "nothing else on the waveform is marker green";

    const auto image = snapshot(tracks.processor.getEntry(1));
    // The lines, one pixel wide, from the top down to the scroll bar.
    for (const int x : {50, 100, 120, 300})
    {
        EXPECT_EQ(editortest::countPixels(image, {x, 0, 1, 146}, isMarkerGreen), 146) << x;
        EXPECT_EQ(editortest::countPixels(image, {x - 1, 20, 1, 120}, isMarkerGreen), 0) << x;
        EXPECT_EQ(editortest::countPixels(image, {x + 1, 20, 1, 120}, isMarkerGreen), 0) << x;
    }
    // The names beside the lines' tops, and nothing beside an unnamed line.
    EXPECT_GT(editortest::countPixels(image, {53, 0, 45, 16}, isMarkerGreen), 20) << "Intro";
    EXPECT_GT(editortest::countPixels(image, {103, 0, 14, 16}, isMarkerGreen), 5) << "Verse...";
    EXPECT_GT(editortest::countPixels(image, {123, 0, 40, 16}, isMarkerGreen), 10) << "Hook";
    EXPECT_EQ(editortest::countPixels(image, {301, 0, 99, 160}, isMarkerGreen), 0) << "unnamed";
    // The long name stops short of the next line; nothing green before the first line or under the
    // names.
    EXPECT_EQ(editortest::countPixels(image, {118, 0, 2, 146}, isMarkerGreen), 0);
    EXPECT_EQ(editortest::countPixels(image, {0, 0, 50, 160}, isMarkerGreen), 0);
    EXPECT_EQ(editortest::countPixels(image, {51, 20, 49, 126}, isMarkerGreen), 0);

    const auto folder = pixels::evidenceFolder();
    ASSERT_TRUE(folder.createDirectory());
    const auto picture = folder.getChildFile("file-markers.png");
    ASSERT_TRUE(pixels::savePng(image, picture));
    std::cout << "evidence: " << picture.getFullPathName() << std::endl;
}

// The user's road: a WAV file with named markers is added to a processor's playlist by the
// background scan; the editor's waveform menu lists the markers, and choosing one moves the playing
// track to that frame, as the host hears it.
TEST(FileMarkerRoad, TheWaveformMenuListsTheFilesMarkersAndChoosingOnePlaysFromIt)
{
    ProcessorRig rig(512);
    rig.useHardCuts();
    const auto file = rig.trackFile(0);
    ASSERT_TRUE(rig.writeTrack(0, 3 * 44100));
    addMarkers(file, {100000, 12345, 54321}, {{1, "Bridge"}, {2, "Verse"}, {3, "Chorus"}});

    auto editor = std::make_unique<ReelboxEditor>(
        rig.processor,
        std::make_unique<windowtest::FakeEditorDialogs>(std::make_shared<windowtest::DialogLog>()));
    FolderScanJob::addInBackground(rig.engine, {file});
    ASSERT_TRUE(windowtest::waitForScan(rig.processor));
    ASSERT_EQ(rig.processor.getNumEntries(), 1);

    rig.processor.selectTrack(0);
    rig.render();
    rig.engine.togglePlay();
    rig.renderBlocks(2);
    editor->timerCallback();

    auto& view = editor->getWaveformView();
    juce::PopupMenu shownMenu;
    std::unique_ptr<juce::ModalComponentManager::Callback> shownCallback;
    view.showMenu =
        [&](const juce::PopupMenu& menu, std::unique_ptr<juce::ModalComponentManager::Callback> callback)
    {
        shownMenu = menu;
        shownCallback = std::move(callback);
    };
    view.mouseDown(editortest::mouseEvent(view, {100.0f, 40.0f}, {100.0f, 40.0f},
                                          juce::ModifierKeys::rightButtonModifier));
    ASSERT_NE(shownCallback, nullptr);
    const auto items = markerItems(shownMenu);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].text, "Verse (0:00.3)");
    EXPECT_EQ(items[1].text, "Chorus (0:01.2)");
    EXPECT_EQ(items[2].text, "Bridge (0:02.3)");

    shownCallback->modalStateFinished(items[1].id);
    EXPECT_EQ(rig.readPosition(), 54321) << "the position shows the jump at once";
    const auto timeline = rig.renderBlocks(4);
    // The first samples after a move are the resampler's buffered ones from before it.
    constexpr auto lookAhead = (size_t)PlayerRig::resamplerLookAhead;
    EXPECT_TRUE(isRun(timeline, lookAhead, timeline.size() - lookAhead, 0, 54321))
        << timeline[lookAhead].index;
}
