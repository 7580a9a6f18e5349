#pragma once

#include "streaming/AudioBlock.h"
#include "streaming/ResampledRun.h"
#include "streaming/ResamplingQuality.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <limits>

class TrackStream;

// The resampled runs of one stream (High and Very high quality when the file's rate differs from
// the host's) and the player's place on them. Each run holds blocks at the host's rate that the
// decoding owner makes with libsoxr, anchored at a place the player may start or jump to. The
// player only copies them: it plays one run (its current run) from an output frame, and a move
// switches to the run anchored at the target (or one that holds the target within half an output
// frame). A run the player has adopted as current is never unregistered (see adopt and
// unregister).
//
// Threads:
//  - add, unregister and the run list's writers: the decoding owner;
//  - move, render and the play state: the playing thread only;
//  - the finders and getters: any thread (they read atomics).
class RunSet
{
public:
    // Room for a run at every pad of the current track (WantedTrack::maxPads), the one played and
    // a few being replaced.
    static constexpr int maxRuns = 18;

    // Fills what an exact run finds missing, on the player's thread (see TrackStream::BlockDecoder).
    class Maker
    {
    public:
        virtual ~Maker() = default;
        virtual ResampledRun* startRunNow(TrackStream& stream, juce::int64 anchor) = 0;
        virtual void produceNow(TrackStream& stream, ResampledRun& run, int blockIndex) = 0;
    };

    RunSet(TrackStream& owner, juce::int64 fileLength, float fileRate, float outputRate,
           ResamplingQuality quality, double ratio) noexcept;
    ~RunSet();

    RunSet(const RunSet&) = delete;
    RunSet& operator=(const RunSet&) = delete;

    //==============================================================================================
    // Decoding owner.
    ResampledRun* get(int slot) const noexcept { return runs[(size_t)slot].load(); }
    // Makes and registers a run anchored at the frame; null when every slot is taken.
    ResampledRun* add(juce::int64 anchor);
    // Takes a run off the list unless the player has adopted it; returns whether it did. The run
    // must then be freed only after the player's grace period.
    bool unregister(ResampledRun* run) noexcept;

    //==============================================================================================
    // Any thread.
    // A registered run anchored at the frame other than the current one (the one with the fewest
    // blocks made), or null.
    ResampledRun* findSpareAt(juce::int64 anchor) const noexcept;
    // A registered run that holds the frame (resident, or about to be made at its end), preferring
    // the current one; null if none.
    ResampledRun* findServing(juce::int64 frame) const noexcept;
    ResampledRun* getCurrent() const noexcept { return currentRun.load(); }
    juce::int64 getCurrentOutput() const noexcept { return currentRunOutput.load(); }
    // The player's side of the hand-over: names the run, then checks that it is still registered.
    bool adopt(ResampledRun* run) noexcept;

    //==============================================================================================
    // Playing thread.
    // Moves to the frame at the next render.
    void move(juce::int64 frame) noexcept { pendingMove = frame; }
    // Renders into the buffer's first two channels; an exact run (maker given) makes what is
    // missing, a real-time one plays it as silence. Returns the output frames that were missing.
    int render(juce::AudioBuffer<float>& buffer, int startSample, int numSamples, juce::int64 readPosition,
               Maker* maker);
    // The file frame the player has reached (published with the output frame it is at).
    juce::int64 publishPosition() noexcept;
    // The file position, with its fraction, that the next output frame hears (a move not yet
    // resolved into a run lands exactly where it asked).
    double getNextHeardFrame() const noexcept
    {
        return pendingMove != noMove ? (double)pendingMove : (double)playAnchor + (double)playOutput * ratio;
    }

private:
    static constexpr juce::int64 noMove = std::numeric_limits<juce::int64>::min();

    // Moves the player to the frame: onto a run that holds it, or onto none (silence until the
    // loader has made one). An exact run (maker given) always starts on a run anchored there.
    void switchAt(juce::int64 frame, Maker* maker) noexcept;
    // Real-time: the run to play the frame from, with the output frame there; null if none.
    ResampledRun* findPlayable(juce::int64 frame, juce::int64& outputFrame) const noexcept;

    TrackStream& stream;
    const juce::int64 totalLength;
    const float fileSampleRate;
    const float outputSampleRate;
    const ResamplingQuality quality;
    const double ratio;

    // Written by the decoding owner, read by the player.
    std::array<std::atomic<ResampledRun*>, maxRuns> runs{};

    // Playing thread only: the run played (null: none, silence), the frame its output counts from,
    // the output frame reached, and a move not yet resolved into a run.
    ResampledRun* playRun = nullptr;
    juce::int64 playAnchor = 0;
    juce::int64 playOutput = 0;
    juce::int64 pendingMove = noMove;

    // Written by the player, read by the decoding owner.
    std::atomic<ResampledRun*> currentRun{nullptr};
    std::atomic<juce::int64> currentRunOutput{0};
};
