#pragma once

#include <atomic>
#include <cmath>

// A GO that forgives a double press: a second PLAY, NEXT or PREVIOUS within the window of the last
// one that was taken is ignored, so that a bouncing foot switch or a double tap never skips a cue.
// The window counts from the press that was taken, so a burst of bounces is one press. Times are
// in milliseconds on one clock per guard: the message thread's presses (buttons, keys) on the
// monotonic clock, MIDI's on the engine's sample clock (a bounce runs faster than real time); a
// bounce comes from one device, so each way is guarded on its own clock.
//
// Threads: `windowMs` is written by the message thread and a state restore and read by any thread;
// take() may run on several threads at once (it takes a press with one compare-and-swap, no lock).
class GoGuard
{
public:
    // The default window; 0 turns the guard off.
    static constexpr double defaultWindowMs = 250.0;

    // Whether a press at `nowMs` is taken (and becomes the one later presses count from). A pure
    // decision, for the table tests: `lastMs` is the last press taken (NaN: none yet).
    static bool isTaken(double nowMs, double lastMs, double windowMs) noexcept
    {
        if (!(windowMs > 0.0) || std::isnan(lastMs))
            return true;
        // A clock that went back (a host that relocated, a new render) starts afresh.
        return nowMs < lastMs || nowMs - lastMs >= windowMs;
    }

    bool take(double nowMs, double windowMs) noexcept
    {
        auto last = lastTakenMs.load();
        while (isTaken(nowMs, last, windowMs))
            if (lastTakenMs.compare_exchange_weak(last, nowMs))
                return true;
        return false;
    }

private:
    std::atomic<double> lastTakenMs{std::nan("")};
};
