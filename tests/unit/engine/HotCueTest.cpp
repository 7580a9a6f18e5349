// Hot cues, the segue and the intro end of an entry: kept apart per number, carried in the state
// chunk only where set, restored by the same rule as the cue, and the jumps land on the hot cue's
// file frame, from the editor's action and from MIDI, offline and in real time, at another host
// rate than the file's.
#include "common/FrameIndex.h"
#include "engine/PlaylistState.h"
#include "support/EngineRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
bool same(float a, float b)
{
    return OptionalPoint::same(a, b);
}

juce::MidiMessage hotCueButton()
{
    return juce::MidiMessage::controllerEvent(1, 21, 127);
}
} // namespace

TEST(HotCues, EachNumberKeepsItsOwnPointAndOthersAreIgnored)
{
    PlaylistEntry entry({}, nullptr);
    entry.setHotCue(1, 0.5f);
    entry.setHotCue(8, 3.0f);
    // Out of range: ignored, nothing else moves.
    entry.setHotCue(0, 9.0f);
    entry.setHotCue(9, 9.0f);
    entry.setHotCue(3, 1.0f);
    entry.setHotCue(3, -1.0f); // a negative time clears
    entry.setHotCue(4, std::numeric_limits<float>::infinity());
    entry.setSegue(12.0f);
    entry.setIntro(4.0f);
    entry.clearIntro();

    const float unset = OptionalPoint::unset;
    const float expected[] = {0.5f, unset, unset, unset, unset, unset, unset, 3.0f};
    for (int n = 1; n <= PlaylistEntry::numHotCues; ++n)
        EXPECT_TRUE(same(entry.getHotCue(n), expected[n - 1])) << n << ": " << entry.getHotCue(n);
    EXPECT_FALSE(entry.hasHotCue(0));
    EXPECT_FALSE(entry.hasHotCue(9));
    EXPECT_EQ(entry.getSegue(), 12.0f);
    EXPECT_FALSE(OptionalPoint::isSet(entry.getIntro()));
    EXPECT_EQ(entry.getCue(), 0.0f);
}

//==================================================================================================
TEST(HotCueChunk, WrittenOnlyWhereSetAndAnOldChunkReadsNone)
{
    PlaylistState state;
    PlaylistState::Entry plain{"/music/plain.wav", {0.5f}};
    PlaylistState::Entry marked{"/music/marked.wav", {0.25f}};
    marked.points.hotCues[1] = 1.5f;
    marked.points.hotCues[6] = 0.1f;
    marked.points.segue = 20.0f;
    marked.points.intro = 3.0f;
    marked.stopMark = true;
    state.entries = {plain, marked};

    const auto xml = state.toXml();
    ASSERT_EQ(xml->getNumChildElements(), 2);
    // The entry without them has the bytes an older version wrote; the other carries them last.
    EXPECT_EQ(xml->getChildElement(0)->toString(juce::XmlElement::TextFormat().withoutHeader()).trim(),
              "<file name=\"/music/plain.wav\" cue=\"0.5\" p1=\"0\" p2=\"0\"/>");
    const auto text =
        xml->getChildElement(1)->toString(juce::XmlElement::TextFormat().withoutHeader().singleLine());
    EXPECT_TRUE(text.endsWith("stop=\"1\" hot2=\"1.5\" hot7=\"0.10000000149011611938\" segue=\"20\" "
                              "intro=\"3\"/>"))
        << text;

    const auto back = PlaylistState::fromXml(xml.get());
    ASSERT_EQ(back.entries.size(), 2u);
    for (int i = 0; i < PlaylistEntry::numHotCues; ++i)
    {
        EXPECT_FALSE(OptionalPoint::isSet(back.entries[0].points.hotCues[(size_t)i])) << i;
        EXPECT_TRUE(same(back.entries[1].points.hotCues[(size_t)i], marked.points.hotCues[(size_t)i])) << i;
    }
    EXPECT_FALSE(OptionalPoint::isSet(back.entries[0].points.segue));
    EXPECT_EQ(back.entries[1].points.segue, 20.0f);
    EXPECT_EQ(back.entries[1].points.intro, 3.0f);

    // A chunk from before: its file elements have none.
    const auto old = juce::parseXML("<playlist current=\"0\"><file name=\"/a.wav\" cue=\"1\" p1=\"0\" "
                                    "p2=\"0\"/></playlist>");
    const auto restored = PlaylistState::fromXml(old.get());
    ASSERT_EQ(restored.entries.size(), 1u);
    for (const auto hotCue : restored.entries[0].points.hotCues)
        EXPECT_FALSE(OptionalPoint::isSet(hotCue));
    EXPECT_FALSE(OptionalPoint::isSet(restored.entries[0].points.intro));
}

// A restore takes a file's points from data.xml where it has them and from the chunk otherwise
// (writing them into the store), for the hot cues as for the cue.
TEST(HotCueChunk, RestoreFollowsTheCuesRuleBetweenTheStoreAndTheChunk)
{
    EngineRig rig(512);
    auto& known = rig.addTrack(0, 44100);
    known.setHotCue(2, 0.6f);
    ASSERT_TRUE(rig.writeTrack(1, 44100));
    // data.xml holds other points for the first file.
    SettingsStore::Points stored{0.1f};
    stored.hotCues[1] = 0.3f;
    rig.engine.getSettingsStore().store(known.getSettingsKey(), known.getPath(), stored);

    auto state = rig.engine.capturePlaylistState();
    ASSERT_EQ(state.entries.size(), 1u);
    EXPECT_EQ(state.entries[0].points.hotCues[1], 0.6f) << "the capture carries the hot cues";
    state.entries[0].points.cue = 0.2f;
    PlaylistState::Entry unknown{rig.trackFile(1).getFullPathName(), {0.05f}};
    unknown.points.hotCues[4] = 0.4f;
    unknown.points.segue = 0.9f;
    state.entries.push_back(unknown);

    rig.engine.restore(state);
    ASSERT_TRUE(rig.engine.waitForRestore());
    auto& playlist = rig.engine.getPlaylist();
    ASSERT_EQ(playlist.size(), 2);
    EXPECT_EQ(playlist.get(0)->getCue(), 0.1f);
    EXPECT_EQ(playlist.get(0)->getHotCue(2), 0.3f) << "the store had the file: its points win";
    EXPECT_EQ(playlist.get(1)->getHotCue(5), 0.4f) << "the store had none: the chunk's";
    EXPECT_EQ(playlist.get(1)->getSegue(), 0.9f);
    const auto written = rig.engine.getSettingsStore().find(playlist.get(1)->getSettingsKey());
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(written->hotCues[4], 0.4f);
}

//==================================================================================================
namespace
{
constexpr double fileRate = 44100.0;
constexpr double hostRate = 48000.0;
constexpr int blockSize = 480;
constexpr double toneFrequency = 1000.0;
// A sample one file frame off misses the tone by about 0.07; the resampler stays far below this.
constexpr double tolerance = 1e-4;

double tone(double fileFrame)
{
    return 0.5 * std::sin(juce::MathConstants<double>::twoPi * toneFrequency * fileFrame / fileRate);
}

enum class JumpBy
{
    action,
    midi
};

struct JumpCase
{
    bool realtime;
    JumpBy by;
};

class HotCueJumpTest : public ::testing::TestWithParam<JumpCase>
{
};
} // namespace

// The first sample of the block after the jump is the hot cue's file frame, and the rest follows it
// at the file's rate.
TEST_P(HotCueJumpTest, LandsOnTheHotCuesFileFrame)
{
    const auto [realtime, by] = GetParam();
    EngineRig rig(blockSize, hostRate, realtime);
    rig.engine.setSeamRampSeconds(0.0f);
    const auto file = rig.folder.file("tone.wav");
    const auto length = (juce::int64)(2.0 * fileRate);
    ASSERT_TRUE(fixtures::writeAudioFile(
        file, fileRate, 2, length, [](int, juce::int64 index) { return (float)tone((double)index); }, 32));
    rig.engine.getPlaylist().addFile(file);
    auto& entry = *rig.engine.getPlaylist().get(0);
    constexpr float hotCue = 1.2345f;
    entry.setHotCue(6, hotCue);
    entry.setHotCue(5, 0.5f); // another number, never jumped to
    rig.engine.getMidiMap().setMessageKey(JumpToHotCue6, MidiLearnMap::keyForMessage(hotCueButton()));
    rig.engine.togglePlay();
    for (int block = 0; block < 10; ++block)
    {
        rig.render();
        rig.waitForStreaming();
    }

    if (by == JumpBy::action)
        rig.engine.performAction(JumpToHotCue6);
    else
        rig.render(EngineRig::midi({hotCueButton()}));
    // Real time: the time between two host blocks, in which the loader decodes there.
    rig.waitForStreaming();

    const auto& block = rig.render();
    const auto frame = FrameIndex::fromSeconds(hotCue, (float)fileRate, length);
    double worst = 0.0;
    for (int i = 0; i < blockSize; ++i)
        worst =
            std::max(worst, std::abs(block.getSample(0, i) - tone((double)frame + i * fileRate / hostRate)));
    EXPECT_LT(worst, tolerance) << "from frame " << frame;
}

INSTANTIATE_TEST_SUITE_P(OfflineAndRealtime, HotCueJumpTest,
                         ::testing::Values(JumpCase{false, JumpBy::action}, JumpCase{false, JumpBy::midi},
                                           JumpCase{true, JumpBy::action}, JumpCase{true, JumpBy::midi}),
                         [](const auto& info)
                         {
                             return std::string(info.param.realtime ? "Realtime" : "Offline") +
                                    (info.param.by == JumpBy::action ? "ByAction" : "ByMidi");
                         });

// A hot cue that is not set moves nothing, and MIDI's point sets land where the block left the
// track.
TEST(HotCueMidi, AnUnsetHotCueMovesNothingAndSetsTakeThePlayPosition)
{
    EngineRig rig(512);
    rig.useHardCuts();
    auto& entry = rig.addTrack(0, 44100);
    auto& map = rig.engine.getMidiMap();
    map.setMessageKey(JumpToHotCue2, MidiLearnMap::keyForMessage(hotCueButton()));
    map.setMessageKey(SetSegueAtPosition, "b0 16 7f");
    rig.engine.togglePlay();
    rig.render();
    rig.render(EngineRig::midi({hotCueButton()}));
    const auto heard = rig.renderHeard();
    EXPECT_TRUE(isRun(heard, 0, heard.size(), 0, 1024)) << "played on";

    rig.render(EngineRig::midi({juce::MidiMessage::controllerEvent(1, 22, 127)}));
    EXPECT_EQ(entry.getSegue(), entry.getPosition()) << "where the block with the message left it";
    EXPECT_GT(entry.getSegue(), 2048.0f / 44100.0f);
    EXPECT_EQ(rig.engine.getTransport().pendingPointSets.load(), 0u);
    EXPECT_EQ(rig.engine.getTransport().pendingHotCueJump.load(), 0);
}
