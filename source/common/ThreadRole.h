#pragma once

#include <juce_core/juce_core.h>

// The threads the thread notes name, so that a note can be checked: every thread that is not the
// message thread says what it is while it runs (ThreadRole::Scope), and a function that belongs to
// one thread asserts it (REELBOX_ASSERT_THREAD). A thread that never said counts as the message
// thread: the host's or a tool's main thread, or a test standing in for it.
//
// The checks are compiled in with REELBOX_THREAD_CHECKS (Debug builds and the sanitizer builds, see
// cmake/ThreadChecks.cmake); a failed one names the function and the threads and aborts. Without it
// the assertions cost nothing; the scopes cost one thread-local write.
enum class ThreadRole : juce::uint8
{
    message,  // the message thread (or a thread that never said otherwise)
    audio,    // the thread that plays: a host's audio thread, or the caller of an offline render
    loader,   // the track loader (TrackStreamer)
    analyzer, // the loudness analyzer (LoudnessAnalyzer)
    job       // a background job: state restore, folder scan
};

namespace ThreadRoles
{
// The calling thread's role.
ThreadRole current() noexcept;
const char* nameOf(ThreadRole role) noexcept;
// Reports the function that ran on the wrong thread and aborts.
[[noreturn]] void violated(ThreadRole expected, bool expectedIsExcluded, const char* function) noexcept;

// The calling thread has this role while the scope lives.
class Scope
{
public:
    explicit Scope(ThreadRole role) noexcept;
    ~Scope();

    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    ThreadRole previous;
};
} // namespace ThreadRoles

#if REELBOX_THREAD_CHECKS
// The calling thread must have this role.
#define REELBOX_ASSERT_THREAD(role)                                                                          \
    (ThreadRoles::current() == (role) ? (void)0 : ThreadRoles::violated((role), false, __func__))
// The calling thread may have any role but this one.
#define REELBOX_ASSERT_NOT_THREAD(role)                                                                      \
    (ThreadRoles::current() != (role) ? (void)0 : ThreadRoles::violated((role), true, __func__))
#else
#define REELBOX_ASSERT_THREAD(role) ((void)0)
#define REELBOX_ASSERT_NOT_THREAD(role) ((void)0)
#endif
