// Timeline mode against the list played through: a bounce of any range of the host's timeline (from
// 0, from the middle of the third track, from inside a gap, from inside a crossfade or an overlap),
// at block sizes 64, 512 and 4096, is the same samples as that range of the show played through; a
// host loop over a track's end plays the same samples on every pass.
#include "engine/TimelineLayout.h"
#include "support/EngineRig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <memory>
#include <vector>

namespace
{
// A host's play head: playing, at the sample the test sets before each block.
class TimelinePlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying(true);
        info.setTimeInSamples(sample);
        return info;
    }

    juce::int64 sample = 0;
};

constexpr double gapSeconds = 0.25;

// How the tracks of the show join: the gap of most tests, or two tracks sounding at once.
struct Join
{
    double gapSeconds = 0.0;
    double crossfadeSeconds = 0.0;
};
constexpr Join withGap{gapSeconds, 0.0};

std::unique_ptr<EngineRig> showRig(int blockSize, Join join = withGap, bool hardCuts = true)
{
    auto rig = std::make_unique<EngineRig>(blockSize);
    if (hardCuts)
        rig->useHardCuts();
    rig->engine.getGapSeconds() = (float)join.gapSeconds;
    rig->engine.getMixSettings().crossfadeSeconds = (float)join.crossfadeSeconds;
    rig->addTrack(1, 30000);
    rig->addTrack(2, 25000).setCue(0.1f);
    rig->addTrack(3, 40000);
    return rig;
}

std::vector<TimelineLayout::Placement> layoutOf(EngineRig& rig, Join join = withGap)
{
    std::vector<TimelineLayout::Track> tracks;
    for (int i = 0; i < rig.engine.getPlaylist().size(); ++i)
    {
        const auto& entry = *rig.engine.getPlaylist().get(i);
        tracks.push_back(
            {entry.getTotalFrames(), (double)entry.getSampleRate(), entry.getCue(), entry.getSegue()});
    }
    return TimelineLayout::compute(tracks, {44100.0, join.gapSeconds, join.crossfadeSeconds, 0});
}

void appendLeft(std::vector<float>& out, const juce::AudioBuffer<float>& block)
{
    out.insert(out.end(), block.getReadPointer(0), block.getReadPointer(0) + block.getNumSamples());
}

// The show played through, as a host plays it with HOST off.
std::vector<float> playedThrough(juce::int64 length, Join join = withGap)
{
    auto rig = showRig(512, join);
    rig->engine.togglePlay();
    std::vector<float> out;
    while ((juce::int64)out.size() < length)
        appendLeft(out, rig->render());
    return out;
}

// The host's timeline from `from`, `length` samples, in timeline mode.
std::vector<float> bounce(int blockSize, juce::int64 from, juce::int64 length, Join join = withGap)
{
    auto rig = showRig(blockSize, join);
    TimelinePlayHead head;
    rig->playHead = &head;
    rig->engine.getTransport().followHost = true;
    rig->engine.getTransport().followTimeline = true;
    head.sample = from;
    std::vector<float> out;
    while ((juce::int64)out.size() < length)
    {
        appendLeft(out, rig->render());
        head.sample += blockSize;
    }
    out.resize((size_t)length);
    return out;
}

// The first sample at which two runs differ, or -1.
juce::int64 firstDifference(const std::vector<float>& a, const float* b, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
            return (juce::int64)i;
    return -1;
}
} // namespace

TEST(TimelineMode, ABounceOfAnyRangeIsThatRangeOfTheShowPlayedThrough)
{
    auto probe = showRig(512);
    const auto layout = layoutOf(*probe);
    ASSERT_EQ(layout.size(), 3u);
    const auto total = layout.back().end;
    const auto reference = playedThrough(total + 4096);

    struct Start
    {
        const char* where;
        juce::int64 sample;
    };
    const Start starts[] = {{"at 0", 0},
                            {"in the middle of the third track", layout[2].start + 3001},
                            {"inside the gap after the first track", layout[0].end + 1000}};
    for (const int blockSize : {64, 512, 4096})
        for (const auto& start : starts)
        {
            SCOPED_TRACE(std::string(start.where) + ", blocks of " + std::to_string(blockSize));
            const auto length = std::min<juce::int64>(20000, total - start.sample);
            const auto out = bounce(blockSize, start.sample, length);
            const auto at = firstDifference(out, reference.data() + start.sample, (size_t)length);
            EXPECT_EQ(at, -1) << "bounced " << (at >= 0 ? out[(size_t)at] : 0.0f) << ", played through "
                              << (at >= 0 ? reference[(size_t)(start.sample + at)] : 0.0f);
        }
}

// The list may start later on the host's timeline (a voice-over first, a count-in): before the start
// the plug-in is silent, and the first track starts on the start's sample, wherever that falls in a
// host's block; from there on it is the show, sample for sample.
TEST(TimelineMode, AListStartedLaterOnTheTimelineIsSilentUntilItsStartThenPlaysTheShow)
{
    const auto reference = playedThrough(40000);
    constexpr double startSeconds = 0.1; // 4410 samples at 44.1 kHz
    constexpr juce::int64 startSample = 4410;
    for (const int blockSize : {64, 512, 4096})
        for (const juce::int64 from : {(juce::int64)0, (juce::int64)1000, startSample + 777})
        {
            SCOPED_TRACE("from " + std::to_string(from) + ", blocks of " + std::to_string(blockSize));
            auto rig = showRig(blockSize);
            TimelinePlayHead head;
            rig->playHead = &head;
            auto& transport = rig->engine.getTransport();
            transport.followHost = true;
            transport.followTimeline = true;
            transport.timelineStartSeconds = startSeconds;
            head.sample = from;
            std::vector<float> out;
            while ((juce::int64)out.size() < 30000)
            {
                appendLeft(out, rig->render());
                head.sample += blockSize;
            }
            const auto silent = (size_t)juce::jmax((juce::int64)0, startSample - from);
            for (size_t i = 0; i < silent; ++i)
                ASSERT_EQ(out[i], 0.0f) << "sample " << i << " plays before the list's start";
            const auto at = firstDifference(std::vector<float>(out.begin() + (long)silent, out.end()),
                                            reference.data() + (from + (juce::int64)silent - startSample),
                                            out.size() - silent);
            EXPECT_EQ(at, -1);
        }
}

// Where two tracks sound at once, a bounce that starts there hears both: the earlier one fading
// out (or playing on to its end) and the later one fading in, each as far into the overlap as a
// play-through is at that sample.
TEST(TimelineMode, ABounceFromInsideAnOverlapHearsBothTracksAsAPlayThroughDoes)
{
    struct Case
    {
        const char* join;
        Join settings;
    };
    const Case cases[] = {{"a crossfade of 0.2 s", {0.0, 0.2}}, {"a gap of -0.15 s", {-0.15, 0.0}}};
    for (const auto& c : cases)
    {
        auto probe = showRig(512, c.settings);
        const auto layout = layoutOf(*probe, c.settings);
        ASSERT_GT(layout[0].overlapAfter, 0) << c.join;
        const auto reference = playedThrough(layout.back().end + 4096, c.settings);
        const auto overlapStart = layout[1].start;
        const juce::int64 starts[] = {overlapStart, overlapStart + 1,
                                      overlapStart + layout[0].overlapAfter / 2, layout[0].end - 1};
        for (const int blockSize : {64, 512, 4096})
            for (const auto from : starts)
            {
                SCOPED_TRACE(std::string(c.join) + ", " + std::to_string(from - overlapStart) +
                             " samples into the overlap, blocks of " + std::to_string(blockSize));
                const auto length = layout[1].end - from + 2000;
                const auto out = bounce(blockSize, from, length, c.settings);
                const auto at = firstDifference(out, reference.data() + from, (size_t)length);
                EXPECT_EQ(at, -1) << "bounced " << (at >= 0 ? out[(size_t)at] : 0.0f) << ", played through "
                                  << (at >= 0 ? reference[(size_t)(from + at)] : 0.0f);
            }
    }
}

TEST(TimelineMode, AHostLoopOverATracksEndPlaysTheSameSamplesOnEveryPass)
{
    constexpr int blockSize = 256;
    auto rig = showRig(blockSize);
    const auto layout = layoutOf(*rig);
    const auto reference = playedThrough(layout.back().end);
    TimelinePlayHead head;
    rig->playHead = &head;
    rig->engine.getTransport().followHost = true;
    rig->engine.getTransport().followTimeline = true;

    // From before the second track's end, over its gap, into the third track.
    const auto loopStart = layout[1].end - 10 * blockSize;
    const auto loopLength = (juce::int64)70 * blockSize;
    ASSERT_GT(loopStart + loopLength, layout[2].start);
    for (int pass = 0; pass < 3; ++pass)
    {
        SCOPED_TRACE("pass " + std::to_string(pass));
        std::vector<float> out;
        for (head.sample = loopStart; head.sample < loopStart + loopLength; head.sample += blockSize)
            appendLeft(out, rig->render());
        EXPECT_EQ(firstDifference(out, reference.data() + loopStart, (size_t)loopLength), -1);
    }
}

// Timeline mode is HOST's third state: saved with the project only when on (timeline="1" next to
// followHost), so a project without it keeps its bytes and reads as HOST's play-and-stop, as before.
TEST(TimelineMode, TheModeTravelsWithTheProjectAndOlderProjectsFollowPlayAndStop)
{
    auto rig = showRig(512);
    auto& transport = rig->engine.getTransport();
    transport.followHost = true;
    const auto withoutTimeline = rig->engine.capturePlaylistState().toXml();
    EXPECT_FALSE(withoutTimeline->hasAttribute("timeline"));
    transport.followTimeline = true;
    transport.timelineStartSeconds = 12.5;
    const auto withTimeline = rig->engine.capturePlaylistState().toXml();
    EXPECT_EQ(withTimeline->getStringAttribute("timeline"), "1");
    EXPECT_EQ(withTimeline->getStringAttribute("timelineStart"), "12.5");

    auto reopened = showRig(512);
    reopened->engine.restore(PlaylistState::fromXml(withTimeline.get()));
    EXPECT_TRUE(reopened->engine.getTransport().followHost.load());
    EXPECT_TRUE(reopened->engine.getTransport().followTimeline.load());
    EXPECT_EQ(reopened->engine.getTransport().timelineStartSeconds.load(), 12.5);
    reopened->engine.restore(PlaylistState::fromXml(withoutTimeline.get()));
    EXPECT_TRUE(reopened->engine.getTransport().followHost.load());
    EXPECT_FALSE(reopened->engine.getTransport().followTimeline.load());
    EXPECT_EQ(reopened->engine.getTransport().timelineStartSeconds.load(), 0.0);

    // A damaged start reads as 0, as a project without one does.
    for (const char* damaged : {"-3", "nan", "inf", "x"})
    {
        auto element = std::make_unique<juce::XmlElement>(*withTimeline);
        element->setAttribute("timelineStart", damaged);
        reopened->engine.restore(PlaylistState::fromXml(element.get()));
        EXPECT_EQ(reopened->engine.getTransport().timelineStartSeconds.load(), 0.0) << damaged;
    }
}

// A list changed during timeline playback is laid out anew, and the host's time keeps its place:
// what plays from then on is what the new list holds there.
TEST(TimelineMode, AChangedListIsLaidOutAnewAtTheSameHostTime)
{
    constexpr int blockSize = 512;
    auto rig = showRig(blockSize);
    TimelinePlayHead head;
    rig->playHead = &head;
    rig->engine.getTransport().followHost = true;
    rig->engine.getTransport().followTimeline = true;
    for (int b = 0; b < 60; ++b, head.sample += blockSize)
        rig->render();
    // The first track leaves the list: the second and third move up the timeline.
    rig->engine.getPlaylist().remove(0);

    auto reference = std::make_unique<EngineRig>(blockSize);
    reference->useHardCuts();
    reference->engine.getGapSeconds() = (float)gapSeconds;
    reference->addTrack(2, 25000).setCue(0.1f);
    reference->addTrack(3, 40000);
    reference->engine.togglePlay();
    std::vector<float> newList;
    while ((juce::int64)newList.size() < head.sample + 30 * blockSize)
        appendLeft(newList, reference->render());

    std::vector<float> out;
    const auto from = head.sample;
    for (int b = 0; b < 30; ++b, head.sample += blockSize)
        appendLeft(out, rig->render());
    EXPECT_EQ(firstDifference(out, newList.data() + from, out.size()), -1);
}

// A host that sends no position: timeline mode has nothing to play against, plays nothing and says
// so; following the host's play and stop still plays.
TEST(TimelineMode, WithoutTheHostsPositionItPlaysNothingAndSaysSo)
{
    class PlayingWithoutPosition : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying(true);
            return info;
        }
    } head;
    auto rig = showRig(512);
    rig->playHead = &head;
    auto& transport = rig->engine.getTransport();
    transport.followHost = true;
    transport.followTimeline = true;
    for (int b = 0; b < 4; ++b)
        EXPECT_EQ(rig->render().getMagnitude(0, 0, 512), 0.0f);
    EXPECT_TRUE(transport.timelineWithoutPosition.load());

    transport.followTimeline = false;
    rig->render();
    EXPECT_GT(rig->render().getMagnitude(0, 0, 512), 0.0f) << "play and stop need no position";
    EXPECT_FALSE(transport.timelineWithoutPosition.load());
}

// An LV2 host sends time:Position only when its place changes (a start, a locate, a loop) and
// nothing in the blocks between: timeline mode plays on from the last message, a message that only
// repeats where the show already is (a tempo change) is no jump, and a locate is.
TEST(TimelineMode, AHostThatSaysWhereItIsOnlyWhenThatChangesPlaysTheLayoutBetweenItsMessages)
{
    class MessagesOnly : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override
        {
            if (!message.has_value())
                return {};
            PositionInfo info;
            info.setIsPlaying(true);
            info.setTimeInSamples(*message);
            return info;
        }
        std::optional<juce::int64> message;
    } head;

    constexpr int blockSize = 512;
    // Seam ramps on: a needless relocation would be heard as one.
    auto rig = showRig(blockSize, withGap, false);
    const auto layout = layoutOf(*rig);
    const auto reference = playedThrough(layout.back().end);
    rig->playHead = &head;
    rig->engine.getTransport().followHost = true;
    rig->engine.getTransport().followTimeline = true;

    const auto locateTo = layout[2].start + 3001;
    std::vector<float> out;
    for (int b = 0; b < 40; ++b)
    {
        head.message.reset();
        if (b == 0)
            head.message = 0;
        else if (b == 10)
            head.message = (juce::int64)10 * blockSize;
        else if (b == 20)
            head.message = locateTo;
        appendLeft(out, rig->render());
    }
    EXPECT_EQ(firstDifference(out, reference.data(), (size_t)20 * blockSize), -1)
        << "from the start to the locate, the show as it plays through";
    // After the locate's seam ramp, the show at the place it moved to.
    const size_t afterRamp = (size_t)20 * blockSize + 2048;
    EXPECT_EQ(firstDifference(std::vector<float>(out.begin() + (long)afterRamp, out.end()),
                              reference.data() + locateTo + 2048, out.size() - afterRamp),
              -1);

    // A host that never says where it is: timeline mode says so.
    auto silentHost = showRig(blockSize);
    head.message.reset();
    silentHost->playHead = &head;
    silentHost->engine.getTransport().followHost = true;
    silentHost->engine.getTransport().followTimeline = true;
    silentHost->render();
    EXPECT_TRUE(silentHost->engine.getTransport().timelineWithoutPosition.load());
}

// In real time a locate plays only what the loader has prepared: the track the layout holds there is
// silent until its stream is open, then plays from where the host's time has got to, so that it
// keeps its place on the timeline.
TEST(TimelineMode, InRealTimeALocateKeepsTheTimelinesPlaceOnceTheLoaderHasTheTrack)
{
    constexpr int blockSize = 512;
    auto probe = showRig(blockSize);
    const auto layout = layoutOf(*probe);
    const auto reference = playedThrough(layout.back().end);

    auto rig = std::make_unique<EngineRig>(blockSize, 44100.0, true);
    rig->useHardCuts();
    rig->engine.getGapSeconds() = (float)gapSeconds;
    rig->addTrack(1, 30000);
    rig->addTrack(2, 25000).setCue(0.1f);
    rig->addTrack(3, 40000);
    TimelinePlayHead head;
    rig->playHead = &head;
    rig->engine.getTransport().followHost = true;
    rig->engine.getTransport().followTimeline = true;
    rig->waitForStreaming();

    // Into the third track, which the loader does not keep ready until it is current.
    head.sample = layout[2].start + 2000;
    std::vector<float> out;
    for (int b = 0; b < 20; ++b, head.sample += blockSize)
    {
        appendLeft(out, rig->render());
        rig->waitForStreaming();
    }
    const auto from = layout[2].start + 2000;
    // Once it sounds, it is the show at the host's time, sample for sample.
    size_t firstHeard = 0;
    while (firstHeard < out.size() && out[firstHeard] == 0.0f)
        ++firstHeard;
    ASSERT_LT(firstHeard, out.size()) << "the track never sounded";
    std::cout << "timeline locate in real time: sound resumed " << firstHeard << " samples ("
              << (double)firstHeard / 44.1 << " ms) after the locate, blocks of " << blockSize << "\n";
    EXPECT_LE(firstHeard, (size_t)4 * blockSize) << "it waited too long for the loader";
    EXPECT_EQ(firstDifference(std::vector<float>(out.begin() + (long)firstHeard, out.end()),
                              reference.data() + from + (juce::int64)firstHeard, out.size() - firstHeard),
              -1);
}
