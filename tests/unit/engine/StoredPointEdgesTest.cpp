#include "common/PluginFolder.h"
#include "support/EngineRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

// Cue and loop points hold any float a damaged data.xml or an edit can give them. Whatever the
// point, playing lands inside the track: a point before the start plays from the first sample, a
// point at or beyond the end ends the track at once (the next track follows, or loop mode starts
// over from the first sample). Converting such a point to a frame was undefined before; on x86 it
// gave the most negative frame, and the track played silence for ever.
namespace
{
using Heard = EngineRig::Heard;
constexpr juce::int64 oneSecond = 44100;
constexpr int blockSize = 512;
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// A stretch of the output: one track's file samples in order from `first`, or silence (track -1).
struct Segment
{
    int track;
    juce::int64 first;
    // 0: any length.
    size_t length = 0;
};

std::vector<Segment> segmentsOf(const std::vector<Heard>& timeline)
{
    std::vector<Segment> result;
    for (size_t i = 0; i < timeline.size(); ++i)
    {
        const auto& heard = timeline[i];
        auto* last = result.empty() ? nullptr : &result.back();
        const bool continues = last != nullptr && last->track == heard.track &&
                               (heard.isSilence() || heard.index == last->first + (juce::int64)last->length);
        if (continues)
            ++last->length;
        else
            result.push_back({heard.track, heard.isSilence() ? -1 : heard.index, 1});
    }
    return result;
}

std::string describe(const std::vector<Segment>& segments)
{
    std::string text;
    for (const auto& s : segments)
        text += "[track " + std::to_string(s.track) + " from " + std::to_string(s.first) + ", " +
                std::to_string(s.length) + " samples] ";
    return text;
}

void expectSegmentsStartWith(const std::vector<Heard>& timeline, const std::vector<Segment>& expected)
{
    const auto heard = segmentsOf(timeline);
    ASSERT_GE(heard.size(), expected.size()) << describe(heard);
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(heard[i].track, expected[i].track) << "segment " << i << ": " << describe(heard);
        EXPECT_EQ(heard[i].first, expected[i].first) << "segment " << i << ": " << describe(heard);
        if (expected[i].length != 0)
        {
            EXPECT_EQ(heard[i].length, expected[i].length) << "segment " << i << ": " << describe(heard);
        }
    }
}

// data.xml as an earlier run (or a damaged file) left it, holding the points of the rig's track 0.
void storePoints(EngineRig& rig, const char* cue, const char* loopStart, const char* loopEnd)
{
    const auto path = rig.trackFile(0).getFullPathName();
    const auto text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<data><" +
                      SettingsStore::keyForPath(path) + " name=\"" + path + "\" cue=\"" + cue + "\" p1=\"" +
                      loopStart + "\" p2=\"" + loopEnd + "\"/></data>\n";
    const auto file = PluginFolder::getSettingsStoreFile();
    ASSERT_TRUE(file.getParentDirectory().createDirectory());
    ASSERT_TRUE(file.replaceWithText(text));
    rig.engine.getSettingsStore().load(file);
}

struct PointCase
{
    const char* name;
    // Text for data.xml when stored is true, else the values go through the setters.
    bool stored;
    const char* storedCue;
    const char* storedLoopStart;
    const char* storedLoopEnd;
    float cue;
    float loopStart;
    float loopEnd;
    bool looping;
    bool realtime;
    std::vector<Segment> expected;
};

void PrintTo(const PointCase& c, std::ostream* os)
{
    *os << c.name << (c.realtime ? " (real-time)" : "");
}

class StoredPointTest : public ::testing::TestWithParam<PointCase>
{
};

// Track 0 and track 1 last one second each, with no delay between tracks.
TEST_P(StoredPointTest, PlaysFromWithinTheTrack)
{
    const auto& param = GetParam();
    EngineRig rig(blockSize, EngineRig::fileRate, param.realtime);
    rig.useHardCuts();
    ASSERT_TRUE(rig.writeTrack(0, oneSecond));
    if (param.stored)
        storePoints(rig, param.storedCue, param.storedLoopStart, param.storedLoopEnd);
    auto& entry = rig.addTrack(0, oneSecond);
    rig.addTrack(1, oneSecond);
    if (!param.stored)
    {
        entry.setCue(param.cue);
        entry.setLoopStart(param.loopStart);
        entry.setLoopEnd(param.loopEnd);
    }
    rig.engine.getGapSeconds().store(0.0f);
    rig.engine.getTransport().looping = param.looping;
    rig.render();
    rig.engine.togglePlay();

    std::vector<Heard> timeline;
    for (int block = 0; block < (int)(5 * oneSecond / 2 / blockSize); ++block)
    {
        if (param.realtime)
            rig.waitForStreaming();
        const auto heard = rig.renderHeard();
        timeline.insert(timeline.end(), heard.begin(), heard.end());
    }
    expectSegmentsStartWith(timeline, param.expected);
}

// The whole track, then the next track on the very next sample.
const std::vector<Segment> playsFromTheStart{{0, 0, (size_t)oneSecond}, {1, 0, (size_t)oneSecond}};
// The track is over where it starts: the next track follows at once, from its cue.
const std::vector<Segment> endsTheTrack{{1, 0, (size_t)oneSecond}};
// Point B is first passed in block 44, whose read position is 44 * 512 + 3 > 22050; point A then
// lies before the track, so the jump lands on its first sample.
const std::vector<Segment> bAtHalfASecondThenFromTheStart{
    {0, 0, 44 * blockSize + EngineRig::resamplerLookAhead}, {0, 0, 44 * blockSize}, {0, 0}};
// Point B never reached, or a loop with no length (A past B, or not a number): the whole track, then
// sample 0 on the very next sample.
const std::vector<Segment> wholeTrackThenFromTheStart{{0, 0, (size_t)oneSecond}, {0, 0}};

INSTANTIATE_TEST_SUITE_P(
    Points, StoredPointTest,
    ::testing::Values(
        PointCase{"stored cue 1e30", true, "1e30", "0", "0", 0, 0, 0, false, false, endsTheTrack},
        PointCase{"stored cue -1e30", true, "-1e30", "0", "0", 0, 0, 0, false, false, playsFromTheStart},
        PointCase{"stored cue past the end", true, "2", "0", "0", 0, 0, 0, false, false, endsTheTrack},
        PointCase{"stored cue at the end", true, "1", "0", "0", 0, 0, 0, false, false, endsTheTrack},
        PointCase{"stored negative cue", true, "-0.5", "0", "0", 0, 0, 0, false, false, playsFromTheStart},
        PointCase{"cue NaN", false, "", "", "", nan, 0, 0, false, false, playsFromTheStart},
        PointCase{"cue inf", false, "", "", "", inf, 0, 0, false, false, endsTheTrack},
        PointCase{"cue -inf", false, "", "", "", -inf, 0, 0, false, false, playsFromTheStart},
        PointCase{"cue 1e30", false, "", "", "", 1e30f, 0, 0, false, false, endsTheTrack},
        PointCase{"stored cue 1e30", true, "1e30", "0", "0", 0, 0, 0, false, true, endsTheTrack},
        PointCase{"stored cue -1e30", true, "-1e30", "0", "0", 0, 0, 0, false, true, playsFromTheStart},
        PointCase{"cue NaN", false, "", "", "", nan, 0, 0, false, true, playsFromTheStart},
        PointCase{"cue inf", false, "", "", "", inf, 0, 0, false, true, endsTheTrack},
        PointCase{"stored A 1e30", true, "0", "1e30", "0.5", 0, 0, 0, true, false,
                  wholeTrackThenFromTheStart},
        PointCase{"stored A -1e30", true, "0", "-1e30", "0.5", 0, 0, 0, true, false,
                  bAtHalfASecondThenFromTheStart},
        PointCase{"A NaN", false, "", "", "", 0, nan, 0.5f, true, false, wholeTrackThenFromTheStart},
        PointCase{"A inf", false, "", "", "", 0, inf, 0.5f, true, false, wholeTrackThenFromTheStart},
        PointCase{"A -inf", false, "", "", "", 0, -inf, 0.5f, true, false, bAtHalfASecondThenFromTheStart},
        PointCase{"A 1e30", true, "0", "1e30", "0.5", 0, 0, 0, true, true, wholeTrackThenFromTheStart},
        PointCase{"stored B 1e30", true, "0", "0.5", "1e30", 0, 0, 0, true, false,
                  wholeTrackThenFromTheStart},
        PointCase{"stored B past the end", true, "0", "0.5", "3", 0, 0, 0, true, false,
                  wholeTrackThenFromTheStart},
        PointCase{"B inf", false, "", "", "", 0, 0.5f, inf, true, false, wholeTrackThenFromTheStart}),
    [](const auto& info)
    {
        auto name = juce::String(info.param.name)
                        .retainCharacters("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 -")
                        .replace("-", "minus ")
                        .replace(" ", "_")
                        .toStdString();
        return name + (info.param.realtime ? "_realtime" : "") + "_" + std::to_string(info.index);
    });

//==================================================================================================
struct MoveCase
{
    float seconds;
    std::vector<Segment> afterMove;
};

void PrintTo(const MoveCase& c, std::ostream* os)
{
    *os << "move to " << c.seconds << " s";
}

class MoveWhilePlayingTest : public ::testing::TestWithParam<MoveCase>
{
};

// A drag or the CUE button moves the playing cursor to any time the editor hands over.
TEST_P(MoveWhilePlayingTest, LandsWithinTheTrack)
{
    const auto& param = GetParam();
    EngineRig rig(blockSize);
    rig.useHardCuts();
    auto& entry = rig.addTrack(0, oneSecond);
    rig.addTrack(1, oneSecond);
    rig.engine.getGapSeconds().store(0.0f);
    rig.render();
    rig.engine.togglePlay();
    rig.renderBlocks(10);

    entry.setPosition(param.seconds);
    const auto timeline = rig.renderBlocks((int)(oneSecond / blockSize) + 4);
    // The resampler's buffered samples from before the move come first.
    std::vector<Segment> expected{{0, 10 * blockSize, (size_t)EngineRig::resamplerLookAhead}};
    expected.insert(expected.end(), param.afterMove.begin(), param.afterMove.end());
    expectSegmentsStartWith(timeline, expected);
}

INSTANTIATE_TEST_SUITE_P(Times, MoveWhilePlayingTest,
                         ::testing::Values(MoveCase{1e30f, {{1, 0}}}, MoveCase{inf, {{1, 0}}},
                                           MoveCase{-1e30f, {{0, 0, (size_t)oneSecond}}},
                                           MoveCase{nan, {{0, 0, (size_t)oneSecond}}},
                                           MoveCase{-inf, {{0, 0, (size_t)oneSecond}}}));
} // namespace
