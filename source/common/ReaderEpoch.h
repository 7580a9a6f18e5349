#pragma once

#include <atomic>
#include <cstdint>

// A grace-period counter for one reader thread that uses shared objects without a lock.
//
// The reader bumps the counter when it starts using shared objects and again when it stops, so an
// odd value means "inside". A writer that has unpublished an object (no new reader can find it any
// more) takes a stamp; the object may be freed once hasPassed(stamp) is true: at once when the
// reader was outside at the time of the stamp, else as soon as it has left (the counter moved).
// Everything is sequentially consistent, so "unpublish, then stamp" on the writer's side and
// "enter, then look up" on the reader's side cannot both miss each other.
//
// Threads: enter/leave from the one reader thread (nested use is not supported); stamp and
// hasPassed from any thread. Never blocks, never allocates.
class ReaderEpoch
{
public:
    void enter() noexcept { counter.fetch_add(1); }
    void leave() noexcept { counter.fetch_add(1); }

    std::uint64_t stamp() const noexcept { return counter.load(); }
    bool hasPassed(std::uint64_t stampTaken) const noexcept
    {
        return (stampTaken & 1u) == 0 || counter.load() != stampTaken;
    }

    class Scope
    {
    public:
        explicit Scope(ReaderEpoch& epochToUse) noexcept
            : epoch(epochToUse)
        {
            epoch.enter();
        }
        ~Scope() { epoch.leave(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ReaderEpoch& epoch;
    };

private:
    std::atomic<std::uint64_t> counter{0};
};
