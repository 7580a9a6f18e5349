/*
 * Replaces NaN and infinite samples with silence as frames are decoded. The sorted list of frame
 * ranges already seen keeps a sample from being counted twice, and the atomic count makes the
 * total readable from any thread.
 */
#include "streaming/NonFiniteSamples.h"

#include "common/FiniteSample.h"

#include <algorithm>
#include <cmath>

NonFiniteSamples::NonFiniteSamples(int fileChannels)
    : countedChannels(juce::jlimit(1, 2, fileChannels))
{
    seen.reserve(16);
}

void NonFiniteSamples::silence(juce::int64 start, int numFrames, float* left, float* right)
{
    juce::int64 found = 0;
    for (int i = 0; i < numFrames; ++i)
    {
        const bool leftBad = !std::isfinite(left[i]);
        const bool rightBad = !std::isfinite(right[i]);
        if (!leftBad && !rightBad)
            continue;
        if (!wasSeen(start + i))
            found += (leftBad ? 1 : 0) + (rightBad && countedChannels == 2 ? 1 : 0);
        left[i] = FiniteSample::orSilence(left[i]);
        right[i] = FiniteSample::orSilence(right[i]);
    }
    // Remembered after the loop, so frames in this call are judged only against earlier calls.
    remember(start, start + numFrames);
    if (found > 0)
        count.store(count.load(std::memory_order_relaxed) + found, std::memory_order_relaxed);
}

bool NonFiniteSamples::wasSeen(juce::int64 frame) const noexcept
{
    // The first range that ends after the frame is the only one that can hold it.
    const auto range = std::upper_bound(seen.begin(), seen.end(), frame,
                                        [](juce::int64 f, const auto& r) { return f < r.second; });
    // With seen = {[0,100), [200,300)}, frame 150 finds [200,300), which starts after it, so it
    // was not seen.
    return range != seen.end() && range->first <= frame;
}

void NonFiniteSamples::remember(juce::int64 from, juce::int64 to)
{
    if (to <= from)
        return;
    // Every range that touches [from, to) is merged into it.
    auto first = std::lower_bound(seen.begin(), seen.end(), from,
                                  [](const auto& r, juce::int64 f) { return r.second < f; });
    auto last = first;
    // The test is <=, so a touching range merges too: [0,100) plus [100,200) becomes [0,200).
    while (last != seen.end() && last->first <= to)
    {
        from = std::min(from, last->first);
        to = std::max(to, last->second);
        ++last;
    }
    // The erase returns the insertion point, which keeps the vector sorted.
    first = seen.erase(first, last);
    seen.insert(first, {from, to});
}
