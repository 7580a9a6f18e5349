// The track loader is stopped (the host releases the plug-in's resources, or unloads it) while it
// counts the frames of a long compressed file that nothing has counted yet.
#include "common/ReaderEpoch.h"
#include "media/DecodedLengthCache.h"
#include "media/ReelboxFormats.h"
#include "streaming/TrackStreamer.h"
#include "support/AudioFixtures.h"
#include "support/SilentFlac.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
// Wants one track, and counts how often the loader asked.
struct OneTrack : TrackStreamer::Planner
{
    void gatherWantedTracks(std::vector<WantedTrack>& wanted) override
    {
        wanted.push_back(track);
        ++asked;
    }

    WantedTrack track;
    std::atomic<int> asked{0};
};
} // namespace

// It stops within moments, and holds the count it cut short against the file nowhere: not as the
// file's length, not as a failed open.
TEST(LoaderStop, StoppingCutsALongCountShortAndHoldsNothingAgainstTheFile)
{
    fixtures::TempFolder folder;
    const auto file = folder.file("hours.flac");
    // Eight hours in eight channels: some fifteen seconds of decoding.
    ASSERT_TRUE(fixtures::writeSilentFlac(file, 8, 8 * 3600.0));
    juce::AudioFormatManager formats;
    ReelboxFormats::registerAll(formats);
    ReaderEpoch audioEpoch;
    OneTrack planner;
    planner.track.entryId = 7;
    planner.track.path = file.getFullPathName();
    planner.track.addPad(0.0f);

    TrackStreamer streamer(formats, audioEpoch, planner);
    streamer.publishHostFormat(48000.0f, 512, ResamplingQuality::standard);
    streamer.startLoading();
    for (int waited = 0; planner.asked.load() == 0 && waited < 5000; waited += 5)
        juce::Thread::sleep(5);
    ASSERT_GT(planner.asked.load(), 0);
    juce::Thread::sleep(200); // well into the count

    const auto start = juce::Time::getMillisecondCounterHiRes();
    streamer.stopLoading();
    // Within moments on an idle machine; the margin is for a loaded one running sanitizers.
    EXPECT_LT(juce::Time::getMillisecondCounterHiRes() - start, 5000.0);

    EXPECT_EQ(streamer.getStatistics().openStreams, 0);
    EXPECT_FALSE(streamer.hasFailedToOpen(7));
    EXPECT_EQ(DecodedLengthCache::shared().find(file), std::nullopt);
}
