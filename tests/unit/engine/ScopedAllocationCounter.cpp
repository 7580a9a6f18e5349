/*
 * Counts heap allocations and frees per thread. It replaces the allocator's entry points with
 * versions that bump thread_local counters while counting is on, then pass the call on to the real
 * allocator. Under glibc without a sanitizer the C functions are replaced; otherwise operator new
 * and delete are. A ScopedAllocationCounter snapshots both counters and turns counting on for its
 * thread. Its getters report the growth since that snapshot, and its destructor puts back the
 * earlier flag, so counters can nest.
 */
#include "ScopedAllocationCounter.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Set when AddressSanitizer or ThreadSanitizer is on, detected through GCC's macros or Clang's
// __has_feature, so that the operator new branch is used instead of the C one.
#define REELBOX_SANITIZED_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define REELBOX_SANITIZED_ALLOCATOR 1
#endif
#endif

namespace
{
// Per thread, so that the message thread, the JUCE timer thread and the test's own helper threads
// never show up in the audio thread's figures. Constant-initialised: touching them never allocates.
thread_local bool counting = false;
thread_local long allocations = 0;
thread_local long deallocations = 0;

void noteAllocation() noexcept
{
    if (counting)
        ++allocations;
}

void noteDeallocation(const void* memory) noexcept
{
    // A free of null releases nothing, so it is not counted.
    if (counting && memory != nullptr)
        ++deallocations;
}
} // namespace

#if !defined(REELBOX_SANITIZED_ALLOCATOR) && defined(__GLIBC__)
// glibc's own entry points, which its documentation names for replacing malloc.
extern "C"
{
    void* __libc_malloc(std::size_t size);
    void* __libc_calloc(std::size_t count, std::size_t size);
    void* __libc_realloc(void* memory, std::size_t size);
    void* __libc_memalign(std::size_t alignment, std::size_t size);
    void __libc_free(void* memory);

    void* malloc(std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_malloc(size);
    }

    void* calloc(std::size_t count, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_calloc(count, size);
    }

    void* realloc(void* memory, std::size_t size) noexcept
    {
        // realloc counts as one allocation whether it grows, moves or shrinks the block; the
        // release of the old block is never counted.
        noteAllocation();
        return __libc_realloc(memory, size);
    }

    void* memalign(std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_memalign(alignment, size);
    }

    void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_memalign(alignment, size);
    }

    int posix_memalign(void** result, std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation();
        *result = __libc_memalign(alignment, size);
        // A failure with a nonzero size reports ENOMEM; a null result for size 0 reports success.
        return *result == nullptr && size > 0 ? 12 /* ENOMEM */ : 0;
    }

    void free(void* memory) noexcept
    {
        noteDeallocation(memory);
        __libc_free(memory);
    }
}
#else
// The array and nothrow forms of the standard library forward to these.
void* operator new(std::size_t size)
{
    noteAllocation();
    // Size 0 is requested as 1 byte so that an empty new still gets a non-null block. malloc is
    // not replaced in this branch, so each new is counted once.
    if (auto* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    noteDeallocation(memory);
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    noteDeallocation(memory);
    std::free(memory);
}
#endif

ScopedAllocationCounter::ScopedAllocationCounter()
    : allocationsAtStart(allocations)
    , deallocationsAtStart(deallocations)
    , wasCounting(counting)
{
    counting = true;
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    // Restoring rather than clearing keeps an enclosing counter counting after a nested one ends.
    counting = wasCounting;
}

long ScopedAllocationCounter::getAllocations() const
{
    return allocations - allocationsAtStart;
}

long ScopedAllocationCounter::getDeallocations() const
{
    return deallocations - deallocationsAtStart;
}
