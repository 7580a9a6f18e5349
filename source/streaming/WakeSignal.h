#pragma once

#include <semaphore.h>

#include <atomic>

// Wakes one sleeping thread. Signalling never blocks, locks or allocates, so the audio thread may
// signal; signals that come while one is pending merge into it.
//
// Threads: signal from any thread; wait from the one thread that sleeps on it.
class WakeSignal
{
public:
    WakeSignal() noexcept;
    ~WakeSignal();

    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    void signal() noexcept;
    // Sleeps until signalled or until the time is up (negative: no limit). Whatever was signalled
    // before this returns is seen by what the caller does next.
    void wait(int timeoutMs) noexcept;
    // A signal has come that the sleeper has not woken for yet.
    bool isPending() const noexcept { return pending.load(); }

private:
    sem_t semaphore;
    std::atomic<bool> pending{false};
};
