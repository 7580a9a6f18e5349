// Timeline mode in the editor: the table's START column appears, each row showing where it starts on
// the host's timeline (drawn, by its pixels), and goes again in the other modes.
#include "WindowTestSupport.h"

#include "editor/HostModeButton.h"
#include "editor/TimelineStarts.h"
#include "editor/WaveformView.h"

#include <gtest/gtest.h>

using pixels::countPixels;
using windowtest::EditorRig;
using windowtest::transparentImage;

// Each case pins a formatting rule: tenths are cut, not rounded (1.25 gives 0:01.2, 61.99 gives
// 1:01.9), minutes are never carried into hours (3600 gives 60:00.0), and a negative time is
// written as zero.
TEST(TimelineStarts, AreWrittenInMinutesSecondsAndTenths)
{
    const std::pair<double, const char*> cases[] = {
        {0.0, "0:00.0"}, {1.25, "0:01.2"}, {61.99, "1:01.9"}, {3600.0, "60:00.0"}, {-3.0, "0:00.0"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(TimelineStarts::format(seconds), text) << seconds;
}

TEST(TimelineStarts, ReadTheTimesAUserTypesAndRefuseWhatIsNoTime)
{
    // Accepted forms are bare seconds, m:ss and h:mm:ss with an optional fraction on the last
    // field; "1:02:03.5" is 3600 + 120 + 3.5 = 3723.5, and "2:5" shows a one-digit seconds field
    // is allowed (2 × 60 + 5 = 125).
    const std::pair<const char*, double> times[] = {
        {"0", 0.0},      {"12.5", 12.5}, {" 1:30 ", 90.0}, {"1:02:03.5", 3723.5},
        {"0:00.0", 0.0}, {"90", 90.0},   {"10:00", 600.0}, {"2:5", 125.0}};
    for (const auto& [text, seconds] : times)
    {
        const auto parsed = TimelineStarts::parse(text);
        ASSERT_TRUE(parsed.has_value()) << text;
        EXPECT_DOUBLE_EQ(*parsed, seconds) << text;
    }
    // Refused: blanks, any sign, a seconds field of 60 after minutes, four fields, exponents, a
    // comma as decimal point, an empty field on either side of a colon, and a fraction on any
    // field but the last.
    for (const char* notATime :
         {"", " ", "-5", "+5", "1:60", "1:2:3:4", "abc", "1e3", "1..5", ".", "1:", ":30", "1.5:30", "1,5"})
        EXPECT_FALSE(TimelineStarts::parse(notATime).has_value()) << notATime;
}

// HOST's menu starts the list where the host stands; the START column follows.
TEST(TimelineColumn, StartsTheListWhereTheHostStandsFromHostsMenu)
{
    EditorRig rig;
    rig.editor->setSize(900, 600);
    rig.addTrack("a.wav", 1.0);
    rig.addTrack("b.wav", 2.0);
    rig.processor.getEngine().getGapSeconds() = 0.5f;
    auto& transport = rig.processor.getEngine().getTransport();
    transport.followHost = true;
    transport.followTimeline = true;
    constexpr double rate = 48000.0;

    const auto before = HostModeButton::createMenu(transport, rate);
    juce::PopupMenu::MenuItemIterator items(before);
    // Starting from true means the expectation below fails if the item is missing from the menu,
    // so the test needs the item present and disabled.
    bool offered = true;
    while (items.next())
        if (items.getItem().itemID == HostModeButton::startAtHostPositionItem)
            offered = items.getItem().isEnabled;
    EXPECT_FALSE(offered) << "no host position has come yet";

    // The host stood at 1:05 at its last block.
    transport.lastHostSample = (juce::int64)(65.0 * rate);
    HostModeButton::applyMenuChoice(HostModeButton::startAtHostPositionItem, transport, rate);
    EXPECT_DOUBLE_EQ(transport.timelineStartSeconds.load(), 65.0);
    rig.editor->timerCallback();
    const auto& starts = rig.editor->getPlaylistTableModel().getTimelineStarts();
    ASSERT_EQ(starts.size(), 2u);
    // Row 0 starts at the chosen start; row 1 follows a's 1.0 s and the 0.5 s gap: 65 + 1.0 + 0.5
    // = 66.5.
    EXPECT_NEAR(starts[0], 65.0, 1.0e-3);
    EXPECT_NEAR(starts[1], 66.5, 1.0e-3);

    HostModeButton::applyMenuChoice(HostModeButton::startAtZeroItem, transport, rate);
    rig.editor->timerCallback();
    // With the start back at zero, row 1 sits at 1.0 + 0.5 = 1.5.
    EXPECT_NEAR(rig.editor->getPlaylistTableModel().getTimelineStarts()[1], 1.5, 1.0e-3);
}

TEST(TimelineColumn, ShowsWhereEachRowStartsOnTheTimelineInTimelineModeOnly)
{
    EditorRig rig;
    rig.editor->setSize(900, 600);
    rig.addTrack("a.wav", 1.0);
    rig.addTrack("b.wav", 2.0);
    rig.addTrack("c.wav", 0.5);
    rig.processor.getEngine().getGapSeconds() = 0.5f;
    auto& table = rig.editor->getPlaylistTable();
    auto& header = table.getHeader();
    auto& transport = rig.processor.getEngine().getTransport();

    // Neither follow flag is set yet, so the timer must keep the column hidden.
    rig.editor->timerCallback();
    EXPECT_FALSE(header.isColumnVisible(PlaylistTableModel::timelineColumn));

    transport.followHost = true;
    transport.followTimeline = true;
    rig.editor->timerCallback();
    ASSERT_TRUE(header.isColumnVisible(PlaylistTableModel::timelineColumn));
    const auto& starts = rig.editor->getPlaylistTableModel().getTimelineStarts();
    ASSERT_EQ(starts.size(), 3u);
    // Starts accumulate length plus gap: 0, then 1.0 + 0.5 = 1.5, then 1.5 + 2.0 + 0.5 = 4.0.
    EXPECT_NEAR(starts[1], 1.5, 1.0e-3);
    EXPECT_NEAR(starts[2], 4.0, 1.0e-3);

    // The cell of the third row draws its time; the column's header fits within the table.
    const auto width = header.getColumnWidth(PlaylistTableModel::timelineColumn);
    ASSERT_GT(width, 20);
    auto image = transparentImage(width, 20);
    {
        juce::Graphics g(image);
        rig.editor->getPlaylistTableModel().paintCell(g, 2, PlaylistTableModel::timelineColumn, width, 20,
                                                      false);
    }
    // The cell is painted onto a transparent image, so any pixel with alpha above 100 is ink; more
    // than 20 such pixels means a time was drawn.
    EXPECT_GT(countPixels(image, {0, 0, width - 1, 20}, [](juce::Colour c) { return c.getAlpha() > 100; }),
              20);
    const auto columnsWidth = header.getTotalWidth();
    // Adding the column must not push the header's total width past the table.
    EXPECT_LE(columnsWidth, table.getWidth());

    transport.followTimeline = false;
    rig.editor->timerCallback();
    EXPECT_FALSE(header.isColumnVisible(PlaylistTableModel::timelineColumn));
}

// The waveform says where its track is heard on the timeline, drawn in its top right corner, in
// timeline mode only.
TEST(TimelineColumn, TheWaveformWritesWhereItsTrackSitsOnTheTimeline)
{
    EditorRig rig;
    rig.editor->setSize(900, 600);
    rig.addTrack("a.wav", 1.0);
    rig.addTrack("b.wav", 2.0);
    rig.processor.getEngine().getGapSeconds() = 0.5f;
    auto& transport = rig.processor.getEngine().getTransport();
    auto& waveform = rig.editor->getWaveformView();
    waveform.setEntry(rig.processor.getEntry(1));
    rig.editor->timerCallback();
    // Taking the same snapshot before and after timeline mode lets the label's area be compared
    // pixel by pixel.
    const auto snapshot = [&waveform] { return waveform.createComponentSnapshot(waveform.getLocalBounds()); };
    EXPECT_FALSE(waveform.getTimelinePlace().isVisible());
    const auto without = snapshot();

    transport.followHost = true;
    transport.followTimeline = true;
    transport.timelineStartSeconds = 60.0;
    rig.editor->timerCallback();
    const auto& place = waveform.getTimelinePlace();
    ASSERT_TRUE(place.isVisible());
    // Row 1 starts at 60 + 1.0 + 0.5 = 61.5 s (1:01.5) and ends 2.0 s later at 63.5 s (1:03.5).
    EXPECT_EQ(place.getText(), "TIMELINE 1:01.5 - 1:03.5");
    const auto area = place.getBounds();
    EXPECT_TRUE(waveform.getLocalBounds().contains(area));
    // Drawn: its panel covers the waveform there, and the text stands out of the panel.
    const auto with = snapshot();
    int changed = 0, text = 0;
    // The panel's own colour is sampled one pixel inside its left edge, at mid-height.
    const auto panel = with.getPixelAt(area.getX() + 1, area.getCentreY());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            changed += with.getPixelAt(x, y) != without.getPixelAt(x, y) ? 1 : 0;
            // A pixel whose brightness differs from the panel's by more than 0.4 is counted as
            // text.
            text += std::abs(with.getPixelAt(x, y).getBrightness() - panel.getBrightness()) > 0.4f ? 1 : 0;
        }
    // More than half of the label's area must differ from the plain waveform, showing the panel
    // covers it.
    EXPECT_GT(changed, area.getWidth() * area.getHeight() / 2);
    EXPECT_GT(text, 40) << "the text is drawn";

    transport.followTimeline = false;
    // Leaving timeline mode must hide the label again on the next timer tick.
    rig.editor->timerCallback();
    EXPECT_FALSE(waveform.getTimelinePlace().isVisible());
}
