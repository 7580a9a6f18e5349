#pragma once

#include "streaming/DecodePlan.h"
#include "streaming/StreamRegistry.h"
#include "streaming/WantedTrack.h"

#include <vector>

// How much the loader keeps decoded around the places that matter. Sizes, from
// bench/StreamingBenchmark: decoding one block (8192 frames, 64 KiB of stereo float) of a 16-bit
// WAV from the page cache takes 25 to 35 us, and the loader is woken within a host block of a jump
// it could not foresee (a drag), so that is silent for about one block. A pad of one second is far
// more than the loader needs to take over after any jump the engine makes by itself; three seconds
// of read-ahead ride out a disk that is slow or busy for that long. At 44.1 kHz a playing track
// with its pads and its neighbours' pads holds 30 to 55 blocks (2 to 3.5 MB).
struct LoaderBudget
{
    double readAheadSeconds = 3.0;
    double keepBehindSeconds = 0.5;
    double padSeconds = 1.0;
    // The block under the play position and this much after it are decoded before any pad.
    double urgentSeconds = 0.25;
};

// The loader's decisions, with no thread, lock or file of its own: what to decode and keep (a
// DecodePlan, most urgent first), which resampled runs a stream needs, and when a run may give its
// resampler back. Blocks outside the plan are evicted.
//
// What is wanted, most urgent first: the block under the play position of the roles that come
// first (StreamRoleNeeds::urgentFirst); a pad at every jump position of every wanted track; then
// each role's read-ahead after its position, in the order of streamRoles, with what was just played
// kept behind it on the roles that keep it.
//
// Threads: whoever calls it, with the registry's owner mutex held.
class LoaderPolicy
{
public:
    explicit LoaderPolicy(const LoaderBudget& budgetToUse = {}) noexcept
        : budget(budgetToUse)
    {
    }

    const LoaderBudget& getBudget() const noexcept { return budget; }

    // Fills the plan for the registry's streams at the host's rate and quality.
    void plan(const StreamRegistry& registry, const std::vector<WantedTrack>& wanted, float hostRate,
              ResamplingQuality quality, DecodePlan& plan) const;

    struct RunChanges
    {
        // Runs nobody needs any more.
        std::array<ResampledRun*, TrackStream::maxRuns> retire{};
        int numRetire = 0;
        // Anchors that need a run made: the play position (when no run serves it) and pads.
        std::array<juce::int64, WantedTrack::maxPads + 1> add{};
        int numAdd = 0;
    };
    // The runs a stream that uses them keeps, drops and lacks; isPlayed when a role names it.
    static RunChanges arrangeRuns(const TrackStream& stream, const WantedTrack* track, bool isPlayed);

    // A run that has all it is wanted for gives its resampler back; should it be played further, it
    // is made again from its anchor, which its pad leaves time for.
    static bool shouldRewind(const TrackStream& stream, const ResampledRun& run,
                             const DecodePlan& plan) noexcept;

private:
    void planUrgent(TrackStream& stream, DecodePlan& plan) const;
    void planPads(TrackStream& stream, const WantedTrack& track, DecodePlan& plan) const;
    void planReadAhead(TrackStream& stream, bool keepsBehind, DecodePlan& plan) const;
    void planRunReadAhead(TrackStream& stream, DecodePlan& plan) const;
    juce::int64 framesFor(const TrackStream& stream, double seconds) const noexcept;

    LoaderBudget budget;
};
