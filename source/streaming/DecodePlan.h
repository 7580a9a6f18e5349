#pragma once

#include "streaming/BlockPool.h"
#include "streaming/TrackStream.h"

#include <vector>

// What the track loader decodes and keeps in one pass: ranges of frames on streams, most urgent
// first. A range either asks for its blocks to be decoded or only keeps the ones already there
// (behind the play position); every block outside all ranges may be evicted. A range on a
// resampled run counts the run's output frames, and its blocks are made in the run's order.
//
// Threads: the decoding owner only (the loader or an exact caller, with the StreamStore mutex held).
class DecodePlan
{
public:
    struct Range
    {
        TrackStream* stream = nullptr;
        juce::int64 from = 0;
        juce::int64 frames = 0;
        bool decode = true;
        // Set for a range of a run's blocks (at the host's rate) rather than of the file's.
        ResampledRun* run = nullptr;
    };

    DecodePlan() { ranges.reserve(32); }

    void clear() noexcept { ranges.clear(); }
    void add(const Range& range) { ranges.push_back(range); }

    // Decodes the first missing block of the most urgent range that has one. Returns whether it
    // decoded a block.
    bool decodeMostUrgent(BlockPool& pool);
    // Whether a block of the stream lies in any range.
    bool isNeeded(const TrackStream& stream, int block) const noexcept;
    bool isNeeded(const ResampledRun& run, int block) const noexcept;
    // Whether a range asks for a block of the run that is not made yet.
    bool wantsMore(const ResampledRun& run) const noexcept;

private:
    // Makes one block toward the first missing one of a run's range; returns whether it did.
    bool makeRunBlock(const Range& range, BlockPool& pool);

    std::vector<Range> ranges;
};
