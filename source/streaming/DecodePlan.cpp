/*
 * Walks its ranges in the order they were added, which is their urgency. Each decodeMostUrgent
 * call does at most one block of work, so the caller can loop and recheck between blocks. A range
 * on a file stream decodes its first non-resident block, while a range on a run asks the stream to
 * produce toward the run's first missing block. The isNeeded queries ignore the decode flag, so
 * keep-only ranges also protect their blocks from eviction.
 */
#include "streaming/DecodePlan.h"

#include <algorithm>

namespace
{
// Negative frames clamp to block 0. With 8192-frame blocks, frame 20000 falls in block 2 (20000 /
// 8192 = 2.44).
int firstBlockOf(juce::int64 frame)
{
    return (int)(juce::jmax((juce::int64)0, frame) >> TrackStream::blockShift);
}

// The last frame is from + frames - 1, with frames raised to at least 1 so an empty range still
// names its first block. For example, from 8000 with 500 frames ends at 8499, which is block 1
// with 8192-frame blocks.
int lastBlockOf(juce::int64 from, juce::int64 frames)
{
    return (int)(juce::jmax((juce::int64)0, from + juce::jmax((juce::int64)1, frames) - 1) >>
                 TrackStream::blockShift);
}
} // namespace

bool DecodePlan::decodeMostUrgent(BlockPool& pool)
{
    for (const auto& range : ranges)
    {
        auto* stream = range.stream;
        if (range.run != nullptr)
        {
            if (range.decode && makeRunBlock(range, pool))
                return true;
            continue;
        }
        // Skips keep-only ranges and ranges lying wholly before frame 0 or at or past the stream's
        // end.
        if (!range.decode || range.from + range.frames <= 0 || range.from >= stream->getTotalLength())
            continue;

        const auto first = firstBlockOf(range.from);
        // Clamped to the stream's final block, because a read-ahead can reach past the end of the
        // file.
        const auto last = juce::jmin(lastBlockOf(range.from, range.frames), stream->getNumBlocks() - 1);
        for (int block = first; block <= last; ++block)
        {
            if (stream->isResident(block))
                continue;
            // Returning after one block lets the caller recheck its state before the next block.
            stream->decodeInto(block, pool.take());
            return true;
        }
    }
    return false;
}

bool DecodePlan::makeRunBlock(const Range& range, BlockPool& pool)
{
    auto& run = *range.run;
    if (range.from + range.frames <= 0)
        return false;
    const auto first = firstBlockOf(range.from);
    const auto last = juce::jmin(lastBlockOf(range.from, range.frames), run.getNumBlocks() - 1);
    for (int block = first; block <= last; ++block)
    {
        if (run.isResident(block))
            continue;
        // A block behind what the run has made starts it over (the count of made blocks may then
        // come out where it was: that is still work done).
        const auto before = run.getProducedBlocks();
        const bool startsOver = block < before;
        // produceToward may hand back an unused block, which giveBack puts straight back into the
        // pool.
        pool.giveBack(range.stream->produceToward(run, block, pool.take()));
        // If the count did not move and the run did not start over, false makes decodeMostUrgent
        // go on to the next range instead of repeating the same call.
        return startsOver || run.getProducedBlocks() != before;
    }
    return false;
}

bool DecodePlan::wantsMore(const ResampledRun& run) const noexcept
{
    for (const auto& range : ranges)
    {
        if (range.run != &run || !range.decode || range.from + range.frames <= 0)
            continue;
        const auto last = juce::jmin(lastBlockOf(range.from, range.frames), run.getNumBlocks() - 1);
        for (int block = firstBlockOf(range.from); block <= last; ++block)
            if (!run.isResident(block))
                return true;
    }
    return false;
}

bool DecodePlan::isNeeded(const ResampledRun& run, int block) const noexcept
{
    return std::any_of(ranges.begin(), ranges.end(),
                       [&run, block](const Range& range)
                       {
                           // Unlike decodeMostUrgent, this check neither clamps to the run's
                           // length nor looks at decode, so keep-only ranges count here.
                           return range.run == &run && block >= firstBlockOf(range.from) &&
                                  block <= lastBlockOf(range.from, range.frames);
                       });
}

bool DecodePlan::isNeeded(const TrackStream& stream, int block) const noexcept
{
    return std::any_of(ranges.begin(), ranges.end(),
                       [&stream, block](const Range& range)
                       {
                           return range.run == nullptr && range.stream == &stream &&
                                  block >= firstBlockOf(range.from) &&
                                  block <= lastBlockOf(range.from, range.frames);
                       });
}
