// Timeline mode in the editor: the table's START column appears, each row showing where it starts on
// the host's timeline (drawn, by its pixels), and goes again in the other modes.
#include "WindowTestSupport.h"

#include "editor/TimelineStarts.h"

#include <gtest/gtest.h>

using pixels::countPixels;
using windowtest::EditorRig;
using windowtest::transparentImage;

TEST(TimelineStarts, AreWrittenInMinutesSecondsAndTenths)
{
    const std::pair<double, const char*> cases[] = {
        {0.0, "0:00.0"}, {1.25, "0:01.2"}, {61.99, "1:01.9"}, {3600.0, "60:00.0"}, {-3.0, "0:00.0"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(TimelineStarts::format(seconds), text) << seconds;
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

    rig.editor->timerCallback();
    EXPECT_FALSE(header.isColumnVisible(PlaylistTableModel::timelineColumn));

    transport.followHost = true;
    transport.followTimeline = true;
    rig.editor->timerCallback();
    ASSERT_TRUE(header.isColumnVisible(PlaylistTableModel::timelineColumn));
    const auto& starts = rig.editor->getPlaylistTableModel().getTimelineStarts();
    ASSERT_EQ(starts.size(), 3u);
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
    EXPECT_GT(countPixels(image, {0, 0, width - 1, 20}, [](juce::Colour c) { return c.getAlpha() > 100; }),
              20);
    const auto columnsWidth = header.getTotalWidth();
    EXPECT_LE(columnsWidth, table.getWidth());

    transport.followTimeline = false;
    rig.editor->timerCallback();
    EXPECT_FALSE(header.isColumnVisible(PlaylistTableModel::timelineColumn));
}
