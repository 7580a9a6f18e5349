// Stop marks and segues in the renderer, through the built binary: a playlist whose second track carries
// stop="1" renders up to that track's last sample and says where it stopped, in the text report and
// the JSON; --through-marks renders the whole list, with the gap after the marked track.
#include "RendererProcess.h"
#include "common/PluginFolder.h"
#include "media/PlaylistFile.h"
#include "media/SettingsStore.h"
#include "support/AudioFixtures.h"
#include "support/FileFixtures.h"
#include "support/SndfileFixtures.h"

#include <gtest/gtest.h>

TEST(RendererStopMarks, TheRenderStopsWhereTheFirstMarkedTrackEndsUnlessToldToPlayThrough)
{
    fixtures::TempFolder folder;
    std::vector<PlaylistFile::Item> items;
    const juce::int64 lengths[] = {4410, 8820, 13230};
    for (int t = 0; t < 3; ++t)
    {
        const auto track = folder.file("t" + juce::String(t) + ".wav");
        ASSERT_TRUE(fixtures::writeAudioFile(track, 44100.0, 1, lengths[t],
                                             fixtures::constant(0.25f * (float)(t + 1)), 32));
        items.push_back({track.getFullPathName(), t == 1});
    }
    const auto playlist = folder.file("show.xml");
    ASSERT_TRUE(PlaylistFile::saveItems(playlist, items));
    ASSERT_TRUE(fixtures::bytesOf(playlist).toString().contains("stop=\"1\""));
    const auto output = folder.file("out.wav");

    struct Case
    {
        const char* name;
        bool through;
        juce::int64 samples;
        int reached;
    };
    const Case cases[] = {
        {"stops at the mark", false, 4410 + 22050 + 8820, 2},
        {"--through-marks plays on", true, 4410 + 22050 + 8820 + 22050 + 13230 + 22050, 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        juce::StringArray arguments{
            playlist.getFullPathName(), "--rate", "44100", "--bits", "32", "--json", "-o",
            output.getFullPathName()};
        if (c.through)
            arguments.add("--through-marks");
        const auto run = runRenderer(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const auto heard = fixtures::decodeWithSndfile(output);
        EXPECT_EQ((juce::int64)heard.getNumSamples(), c.samples);
        // The marked track's last sample is the file's last one when the render stops there.
        if (!c.through)
        {
            EXPECT_FLOAT_EQ(heard.getSample(0, heard.getNumSamples() - 1), 0.5f);
        }

        const auto report = jsonIn(run.output);
        ASSERT_TRUE(report.isObject()) << run.output;
        EXPECT_EQ(report["stopped_at_mark"], c.through ? juce::var() : juce::var(2)) << run.output;
        const auto& tracks = *report["tracks"].getArray();
        ASSERT_EQ(tracks.size(), 3);
        int reached = 0;
        for (const auto& track : tracks)
            reached += (bool)track["reached"] ? 1 : 0;
        EXPECT_EQ(reached, c.reached);
    }

    const auto text =
        runRenderer({playlist.getFullPathName(), "--rate", "44100", "-o", output.getFullPathName()});
    EXPECT_TRUE(
        text.output.contains("stopped at the stop mark of track 2 (--through-marks renders the whole list)"))
        << text.output;
}

// A segue stored in data.xml: the render starts the next track at it, over the first one's tail,
// reports that start, and a stop mark on the track wins over its segue.
TEST(RendererSegues, TheNextTrackStartsAtTheStoredSegueAndAStopMarkWins)
{
    fixtures::TempFolder folder;
    const auto first = folder.file("first.wav");
    const auto second = folder.file("second.wav");
    ASSERT_TRUE(fixtures::writeAudioFile(first, 44100.0, 1, 44100, fixtures::constant(0.25f), 32));
    ASSERT_TRUE(fixtures::writeAudioFile(second, 44100.0, 1, 22050, fixtures::constant(0.5f), 32));
    {
        SettingsStore store;
        SettingsStore::Points points;
        points.segue = 0.75f;
        store.store(SettingsStore::keyForPath(first.getFullPathName()), first.getFullPathName(), points);
        ASSERT_TRUE(store.save(PluginFolder::getSettingsStoreFile()));
    }
    const auto output = folder.file("out.wav");
    for (const bool marked : {false, true})
    {
        SCOPED_TRACE(marked ? "marked" : "segue");
        const auto playlist = folder.file("list.xml");
        ASSERT_TRUE(PlaylistFile::saveItems(
            playlist, {{first.getFullPathName(), marked}, {second.getFullPathName(), false}}));
        const auto run = runRenderer({playlist.getFullPathName(), "--rate", "44100", "--bits", "32", "--gap",
                                      "0", "--json", "-o", output.getFullPathName()});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const auto report = jsonIn(run.output);
        ASSERT_TRUE(report.isObject()) << run.output;
        const auto heard = fixtures::decodeWithSndfile(output);
        if (marked)
        {
            EXPECT_EQ(heard.getNumSamples(), 44100) << "the render stops at the mark, with no segue";
            continue;
        }
        EXPECT_EQ((juce::int64)(*report["tracks"].getArray())[1]["start_samples"], 33075);
        EXPECT_FLOAT_EQ(heard.getSample(0, 33075 - 1), 0.25f);
        EXPECT_FLOAT_EQ(heard.getSample(0, 40000), 0.75f) << "both sound over the first one's tail";
        EXPECT_FLOAT_EQ(heard.getSample(0, 50000), 0.5f);
        EXPECT_EQ(heard.getNumSamples(), 33075 + 22050);
    }
}
