#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <vector>

// The entries whose file the track loader could not open. The loader does not try one again for
// retryMs, so an unreadable file is not reopened on every pass; the audio thread asks about one, so
// that it can tell a file that failed from one that is not open yet.
//
// Threads: the loader thread, except hasFailed (any thread, lock-free).
class FailedOpens
{
public:
    static constexpr int retryMs = 500;

    FailedOpens() { recent.reserve(publishedIds.size()); }

    // Forgets the failures older than retryMs and those of entries no longer wanted.
    template <typename IsWanted>
    void forgetStale(juce::uint32 nowMs, IsWanted&& isWanted)
    {
        recent.erase(std::remove_if(recent.begin(), recent.end(),
                                    [&](const Failure& failure)
                                    { return !isRecent(failure, nowMs) || !isWanted(failure.entryId); }),
                     recent.end());
    }
    bool hasRecentlyFailed(juce::uint64 entryId, juce::uint32 nowMs) const;
    void add(juce::uint64 entryId, juce::uint32 nowMs) { recent.push_back({entryId, nowMs}); }
    // Milliseconds until the oldest failure may be tried again (negative: none is held).
    int msUntilRetry(juce::uint32 nowMs) const noexcept;
    // Makes the current list visible to hasFailed (the first few entries of it).
    void publish() noexcept;

    // Whether the loader's last attempt to open this entry's file failed.
    bool hasFailed(juce::uint64 entryId) const noexcept;

private:
    struct Failure
    {
        juce::uint64 entryId;
        juce::uint32 timeMs;
    };

    static bool isRecent(const Failure& failure, juce::uint32 nowMs) noexcept
    {
        return nowMs - failure.timeMs < (juce::uint32)retryMs;
    }

    // Loader thread only.
    std::vector<Failure> recent;
    // Written by the loader, read by any thread (0 = unused).
    std::array<std::atomic<juce::uint64>, 4> publishedIds{};
};
