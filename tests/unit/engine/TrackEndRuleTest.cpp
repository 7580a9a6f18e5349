#include "engine/TrackEndRule.h"

#include <gtest/gtest.h>

#include <vector>

// The end of a block: a table of the situations the engine meets, without a stream or a thread.
TEST(TrackEndRule, DecidesTheEndTheLoopTheAdvanceAndTheOverlapStart)
{
    using Outcome = TrackEndRule::Outcome;
    // A part of 512 frames, with the next track due `framesUntilDue` frames from its start.
    auto at = [](juce::int64 framesUntilDue, bool overlapping = false)
    {
        TrackEndRule::Block block;
        block.framesUntilDue = framesUntilDue;
        block.playedFrames = 512;
        block.overlapping = overlapping;
        return block;
    };
    struct Case
    {
        const char* name;
        TrackEndRule::Block block;
        Outcome expected;
    };
    std::vector<Case> cases;
    cases.push_back({"mid-track", at(100000), Outcome::keepPlaying});
    cases.push_back({"due right after the part", at(513), Outcome::keepPlaying});
    cases.push_back({"due at the part's last frame", at(512), Outcome::advance});
    cases.push_back({"due inside the part", at(100), Outcome::advance});
    cases.push_back({"due before anything played (a cue past the end)", at(0), Outcome::advance});
    cases.push_back({"the next one starts over the rest", at(100, true), Outcome::startOverlap});
    cases.push_back({"an overlap not due yet", at(513, true), Outcome::keepPlaying});
    {
        auto block = at(0, true);
        block.looping = true;
        cases.push_back({"LOOP on: back to the start", block, Outcome::loopToStart});
        block.looping = false;
        block.mayChangeTrack = false;
        cases.push_back({"the index is being moved: wait", block, Outcome::endWithoutMove});
    }

    for (const auto& c : cases)
        EXPECT_EQ(TrackEndRule::decide(c.block), c.expected) << c.name;
}

// Where the next track is due, to the output frame: the frames that still hear the track, then the
// gap's frames after its last one, whatever the rates.
TEST(TrackEndRule, TheNextTrackIsDueTheGapAfterTheLastHeardFrame)
{
    const double downTo48k = 44100.0 / 48000.0;
    struct Hearing
    {
        const char* name;
        double heardFrame;
        double totalFrames;
        double framesPerOutputFrame;
        juce::int64 expected;
    };
    const Hearing hearing[] = {
        {"same rate, mid-track", 1000.0, 44100.0, 1.0, 43100},
        {"same rate, the last frame is next", 44099.0, 44100.0, 1.0, 1},
        {"same rate, at the end", 44100.0, 44100.0, 1.0, 0},
        {"past the end", 90000.0, 44100.0, 1.0, 0},
        // 44.1 kHz heard at 48 kHz: frame k hears 44000 + k * 0.91875; the last below 44100 is
        // k = 108 (44099.2), so 109 frames still hear the track.
        {"44.1 kHz file at 48 kHz", 44000.0, 44100.0, downTo48k, 109},
        {"a whole 44.1 kHz second at 48 kHz", 0.0, 44100.0, downTo48k, 48000},
        {"a hair before the end is the end", 44100.0 - 1.0e-9, 44100.0, downTo48k, 0},
        {"48 kHz file at 44.1 kHz", 0.0, 48000.0, 48000.0 / 44100.0, 44100},
    };
    for (const auto& c : hearing)
        EXPECT_EQ(TrackEndRule::framesHearingTrack(c.heardFrame, c.totalFrames, c.framesPerOutputFrame),
                  c.expected)
            << c.name;

    struct Due
    {
        const char* name;
        juce::int64 framesHearing;
        juce::int64 gapFrames;
        juce::int64 gapPlayed;
        juce::int64 overlap;
        juce::int64 expected;
    };
    const Due due[] = {
        {"the track, no gap", 100, 0, 0, 0, 100},
        {"the track, then its gap", 100, 22050, 0, 0, 22150},
        {"a gap played earlier is forgotten while the track sounds", 100, 22050, 500, 0, 22150},
        {"inside the gap", 0, 22050, 50, 0, 22000},
        {"the gap is over", 0, 22050, 22050, 0, 0},
        {"long past the gap", 0, 100, 5000, 0, 0},
        {"the next one starts the overlap before the end", 30000, 0, 0, 22050, 7950},
        {"less left than the overlap: at once", 100, 0, 0, 22050, 0},
        {"an ended track has nothing to overlap", 0, 0, 0, 22050, 0},
    };
    for (const auto& c : due)
        EXPECT_EQ(TrackEndRule::framesUntilDue(c.framesHearing, c.gapFrames, c.gapPlayed, c.overlap),
                  c.expected)
            << c.name;
}
