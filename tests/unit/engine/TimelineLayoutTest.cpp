// The show's layout on a host timeline against the engine playing the same list through, offline,
// sample by sample: every track is heard exactly from its placement's start to its end, at the
// right file frames, and nothing sounds in the gaps. A table of lists: gaps, a cue, a cue past the
// end, a gap below 0, a crossfade, a segue, a file at another rate.
#include "engine/TimelineLayout.h"
#include "common/FrameIndex.h"
#include "support/EngineRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
constexpr float none = std::numeric_limits<float>::quiet_NaN();

struct Row
{
    juce::int64 frames;
    double fileRate;
    float cue;
    float segue;
};

struct LayoutCase
{
    const char* what;
    std::vector<Row> rows;
    double gap;
    double crossfade;
};

// The rows' files, written with samples that say which track and which frame they are.
TimelineLayout::Track addRow(EngineRig& rig, int track, const Row& row)
{
    const auto file = rig.folder.file("t" + juce::String(track) + ".wav");
    EXPECT_TRUE(fixtures::writeAudioFile(
        file, row.fileRate, 2, row.frames,
        [track](int channel, juce::int64 index)
        { return (channel == 0 ? 1.0f : -1.0f) * PlayerRig::encode(track, index); },
        32));
    rig.engine.getPlaylist().addFile(file);
    auto* entry = rig.engine.getPlaylist().get(rig.engine.getPlaylist().size() - 1);
    entry->setCue(row.cue);
    if (!std::isnan(row.segue))
        entry->setSegue(row.segue);
    return {row.frames, row.fileRate, row.cue, row.segue};
}
} // namespace

TEST(TimelineLayout, EveryTrackIsHeardWhereTheLayoutPlacesItWhenTheListPlaysThrough)
{
    const LayoutCase cases[] = {
        {"gaps and a cue",
         {{20000, 44100.0, 0.0f, none}, {15000, 44100.0, 0.1f, none}, {9000, 44100.0, 0.0f, none}},
         0.25,
         0.0},
        {"no gap", {{12345, 44100.0, 0.0f, none}, {6789, 44100.0, 0.05f, none}}, 0.0, 0.0},
        {"a cue past the end eats into the gap",
         {{20000, 44100.0, 0.0f, none}, {4410, 44100.0, 0.2f, none}, {8000, 44100.0, 0.0f, none}},
         0.5,
         0.0},
        {"a gap below 0 overlaps the tracks",
         {{30000, 44100.0, 0.0f, none}, {20000, 44100.0, 0.0f, none}, {20000, 44100.0, 0.0f, none}},
         -0.1,
         0.0},
        {"a crossfade", {{30000, 44100.0, 0.0f, none}, {30000, 44100.0, 0.1f, none}}, 0.5, 0.2},
        {"a segue", {{30000, 44100.0, 0.0f, 0.5f}, {20000, 44100.0, 0.0f, none}}, 0.5, 0.0},
        {"a file at 48 kHz", {{24000, 48000.0, 0.0f, none}, {20000, 44100.0, 0.0f, none}}, 0.1, 0.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EngineRig rig(512);
        rig.useHardCuts();
        rig.engine.getGapSeconds() = (float)c.gap;
        rig.engine.setCrossfadeSeconds((float)c.crossfade);
        std::vector<TimelineLayout::Track> tracks;
        for (size_t i = 0; i < c.rows.size(); ++i)
            tracks.push_back(addRow(rig, (int)i + 1, c.rows[i]));
        const auto layout = TimelineLayout::compute(tracks, {44100.0, c.gap, c.crossfade, 0});

        rig.engine.togglePlay();
        const auto heard = rig.renderBlocks((int)(layout.back().end / 512) + 1);
        int wrong = 0;
        juce::int64 firstWrong = -1;
        // Up to the last track's end: what the player does after the list is not the layout's.
        for (juce::int64 t = 0; t < layout.back().end; ++t)
        {
            int covering = 0;
            int index = -1;
            for (size_t i = 0; i < layout.size(); ++i)
                if (t >= layout[i].start && t < layout[i].end)
                {
                    ++covering;
                    index = (int)i;
                }
            if (covering > 1)
                continue; // two voices mixed
            // A resampled track's filter rings on into the gap after its last frame, ever fainter.
            const auto ringing = [&](size_t i)
            {
                return c.rows[i].fileRate != 44100.0 && t >= layout[i].end &&
                       (i + 1 == layout.size() || t < layout[i + 1].start);
            };
            bool rings = false;
            for (size_t i = 0; i < layout.size(); ++i)
                rings = rings || ringing(i);
            if (covering == 0 && rings)
                continue;
            PlayerRig::Heard expected;
            if (covering == 1)
            {
                const auto& row = c.rows[(size_t)index];
                expected.track = index + 1;
                expected.index = layout[(size_t)index].startFrame + (t - layout[(size_t)index].start);
                if (row.fileRate != 44100.0)
                {
                    // Resampled: the frames are interpolated; the track sounds.
                    if (heard[(size_t)t].isSilence() && ++wrong == 1)
                        firstWrong = t;
                    continue;
                }
            }
            if (!(heard[(size_t)t] == expected) && ++wrong == 1)
                firstWrong = t;
        }
        EXPECT_EQ(wrong, 0) << "first at host sample " << firstWrong << ": heard track "
                            << heard[(size_t)std::max<juce::int64>(0, firstWrong)].track << " frame "
                            << heard[(size_t)std::max<juce::int64>(0, firstWrong)].index;
    }
}

TEST(TimelineLayout, FindsThePlacementAtAHostSample)
{
    std::vector<TimelineLayout::Placement> layout(3);
    layout[0].start = 100;
    layout[0].end = 200;
    layout[1].start = 250;
    layout[1].end = 400;
    layout[2].start = 380;
    layout[2].end = 500;
    const std::pair<juce::int64, int> cases[] = {{0, -1},  {99, -1}, {100, 0}, {199, 0}, {220, 0},
                                                 {250, 1}, {379, 1}, {380, 2}, {900, 2}};
    for (const auto& [sample, index] : cases)
        EXPECT_EQ(TimelineLayout::indexAt(layout, sample), index) << sample;
}
