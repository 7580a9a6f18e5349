#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <utility>
#include <vector>

// What a file holds that is not a number (NaN, infinity) becomes silence as soon as it is decoded,
// before a resampler spreads it or a mix adds it; the samples so replaced are counted, each sample
// of the file once however often its frames are decoded again (a block evicted and decoded anew, a
// run rewound, runs that overlap).
//
// Threads: silence() and the frames it remembers belong to the decoding owner (the track loader, or
// a caller holding its lock); getCount() is for any thread.
class NonFiniteSamples
{
public:
    // Counts the first min(2, fileChannels) channels: a mono file's right channel is its copy.
    explicit NonFiniteSamples(int fileChannels);

    // Silences every sample of the frames [start, start + count) of the file that is not a number,
    // on both channels; those in frames not silenced before are counted.
    void silence(juce::int64 start, int count, float* left, float* right);

    // The file's samples replaced so far.
    juce::int64 getCount() const noexcept { return count.load(std::memory_order_relaxed); }

private:
    bool wasSeen(juce::int64 frame) const noexcept;
    void remember(juce::int64 from, juce::int64 to);

    const int countedChannels;
    // Decoding owner only: the frames decoded so far, as sorted, separate [from, to) ranges. Reading
    // a file forward keeps it at one range.
    std::vector<std::pair<juce::int64, juce::int64>> seen;
    // Written by the decoding owner, read by any thread.
    std::atomic<juce::int64> count{0};
};
