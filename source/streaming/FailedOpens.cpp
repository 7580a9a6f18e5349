/*
 * Keeps failures in a vector only the loader touches. publish copies their ids into a small atomic
 * array, so other threads can ask hasFailed without a lock.
 */
#include "streaming/FailedOpens.h"

#include <algorithm>

bool FailedOpens::hasRecentlyFailed(juce::uint64 entryId, juce::uint32 nowMs) const
{
    return std::any_of(recent.begin(), recent.end(),
                       [entryId, nowMs](const Failure& failure)
                       { return failure.entryId == entryId && isRecent(failure, nowMs); });
}

void FailedOpens::publish() noexcept
{
    size_t i = 0;
    for (const auto& failure : recent)
        if (i < publishedIds.size())
            publishedIds[i++].store(failure.entryId);
    for (; i < publishedIds.size(); ++i)
        publishedIds[i].store(0);
}

bool FailedOpens::hasFailed(juce::uint64 entryId) const noexcept
{
    return std::any_of(publishedIds.begin(), publishedIds.end(),
                       [entryId](const std::atomic<juce::uint64>& id) { return id.load() == entryId; });
}

int FailedOpens::msUntilRetry(juce::uint32 nowMs) const noexcept
{
    int soonest = -1;
    for (const auto& failure : recent)
    {
        // Unsigned subtraction keeps ages right across a wrap of the millisecond counter. A
        // failure at 100 checked at 350 has 250 of its 500 ms left.
        const auto age = nowMs - failure.timeMs;
        const auto left = age < (juce::uint32)retryMs ? retryMs - (int)age : 0;
        soonest = soonest < 0 ? left : juce::jmin(soonest, left);
    }
    return soonest;
}
