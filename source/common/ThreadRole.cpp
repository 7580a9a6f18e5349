/*
 * Keeps each thread's role in a thread-local that starts as message. Scope sets it for its
 * lifetime and puts the earlier value back; violated prints the function and both roles to stderr
 * and aborts.
 */
#include "common/ThreadRole.h"

#include <cstdio>
#include <cstdlib>

namespace
{
// Constant-initialised: reading it never allocates, on any thread.
thread_local ThreadRole role = ThreadRole::message;
} // namespace

namespace ThreadRoles
{
ThreadRole current() noexcept
{
    return role;
}

const char* nameOf(ThreadRole r) noexcept
{
    switch (r)
    {
        case ThreadRole::message:
            return "message";
        case ThreadRole::audio:
            return "audio";
        case ThreadRole::loader:
            return "loader";
        case ThreadRole::analyzer:
            return "analyzer";
        case ThreadRole::job:
            return "job";
    }
    return "unknown";
}

void violated(ThreadRole expected, bool expectedIsExcluded, const char* function) noexcept
{
    std::fprintf(stderr, "thread check failed: %s ran on the %s thread; it belongs %s the %s thread\n",
                 function, nameOf(role), expectedIsExcluded ? "anywhere but" : "to", nameOf(expected));
    // Flushed first, because abort ends the process at once.
    std::fflush(stderr);
    std::abort();
}

// Saving the previous role lets scopes nest: the inner one's destructor restores the outer role,
// not message.
Scope::Scope(ThreadRole newRole) noexcept
    : previous(role)
{
    role = newRole;
}

Scope::~Scope()
{
    role = previous;
}
} // namespace ThreadRoles
