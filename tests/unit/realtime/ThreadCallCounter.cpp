/*
 * Interposes the C library's allocation, file, lock, wait and yield functions, along with every
 * form of operator new and delete. Each wrapper bumps a thread-local tally, but only while a
 * ThreadCallCounter is alive on that thread, and then forwards to the library's own function. A
 * counter snapshots the thread's running totals and switches counting on; get() subtracts that
 * snapshot from the current totals. The destructor puts back the previous on/off state, so
 * counters can nest. Without sanitizers on glibc, every allocation also passes through a ledger
 * that adds or removes each block's usable size in one process-wide atomic. Otherwise only
 * operator new and delete are replaced, and the live-heap reading is zero.
 */
#include "ThreadCallCounter.h"

#include "LiveHeap.h"

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdlib>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <new>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC announces sanitizers through predefined macros, and Clang through __has_feature. Either one
// selects the build where only operator new and delete are replaced.
#define REELBOX_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define REELBOX_SANITIZED 1
#endif
#endif

namespace
{
// Constant-initialised, so that touching them from inside an interposed call never allocates.
thread_local bool counting = false;
// Running totals for this thread that are never reset. A counter reads only the difference between
// two snapshots, so several counters can share them.
thread_local ThreadCalls calls;

// A pointer to member lets one function bump any field. For example, note(&ThreadCalls::opens)
// adds one to calls.opens, but only on a thread where some counter is live.
inline void note(long ThreadCalls::*counter) noexcept
{
    if (counting)
        ++(calls.*counter);
}
} // namespace

// The snapshot is taken before counting is switched on. wasCounting keeps the state of any
// enclosing counter.
ThreadCallCounter::ThreadCallCounter()
    : atStart(calls)
    , wasCounting(counting)
{
    counting = true;
}

ThreadCallCounter::~ThreadCallCounter()
{
    // The previous state is restored rather than false, so an outer counter on the same thread
    // goes on counting after an inner one ends.
    counting = wasCounting;
}

ThreadCalls ThreadCallCounter::get() const
{
    // The totals only grow, so each difference is the number of calls made since construction. For
    // example, mallocs of 10 at the start and 13 now gives 3.
    const auto now = calls;
    ThreadCalls d;
    d.mallocs = now.mallocs - atStart.mallocs;
    d.frees = now.frees - atStart.frees;
    d.news = now.news - atStart.news;
    d.deletes = now.deletes - atStart.deletes;
    d.opens = now.opens - atStart.opens;
    d.reads = now.reads - atStart.reads;
    d.writes = now.writes - atStart.writes;
    d.closes = now.closes - atStart.closes;
    d.stats = now.stats - atStart.stats;
    d.seeks = now.seeks - atStart.seeks;
    d.mutexLocks = now.mutexLocks - atStart.mutexLocks;
    d.mutexTries = now.mutexTries - atStart.mutexTries;
    d.waits = now.waits - atStart.waits;
    d.yields = now.yields - atStart.yields;
    return d;
}

#if defined(REELBOX_SANITIZED) || !defined(__GLIBC__)
// In this build only news and deletes change, and every other field of get() stays zero.
bool ThreadCallCounter::isAvailable()
{
    return false;
}

// Returns zero because no ledger exists here. isCounted() returning false lets callers tell
// "untracked" apart from "empty".
long long LiveHeap::bytes()
{
    return 0;
}

bool LiveHeap::isCounted()
{
    return false;
}

// Where the C library cannot be interposed, C++ allocations are still counted: the array and
// nothrow forms of the standard library forward to these.
void* operator new(std::size_t size)
{
    // A request of 0 bytes is raised to 1, so the result is a real, freeable block and not the
    // null or shared pointer malloc(0) may give.
    note(&ThreadCalls::news);
    if (auto* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    // A failed allocation throws, as the throwing form of new must, and no handler is retried.
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    // Deleting null is not counted, which matches how free treats null.
    if (memory != nullptr)
        note(&ThreadCalls::deletes);
    std::free(memory);
}

// The size is ignored and the call is forwarded, so a sized delete counts once as a delete.
void operator delete(void* memory, std::size_t) noexcept
{
    operator delete(memory);
}
#else
bool ThreadCallCounter::isAvailable()
{
    return true;
}

namespace
{
// The C library's own function behind an interposed name.
template <typename Function>
Function next(const char* name)
{
    // RTLD_NEXT finds the next definition of the name after this program in the lookup order,
    // which is the C library's own function rather than the wrapper below.
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}
} // namespace

extern "C"
{
    // glibc's entry points for the allocator, which its documentation names for replacing malloc
    // (dlsym itself may allocate).
    void* __libc_malloc(std::size_t size);
    void* __libc_calloc(std::size_t count, std::size_t size);
    void* __libc_realloc(void* memory, std::size_t size);
    void* __libc_memalign(std::size_t alignment, std::size_t size);
    void __libc_free(void* memory);
}

namespace
{
// The live heap: every byte handed out and not yet given back, by the allocator's own count of
// each block (malloc_usable_size), so that a reading does not depend on how glibc spreads its
// free space over its arenas.
std::atomic<long long> liveHeapBytes{0};

// The usable size is added, not the requested one. It can be larger than the request, and it is
// exactly what ledgerFree will later subtract, so each block's add and subtract balance.
void* ledgerMalloc(std::size_t size) noexcept
{
    auto* memory = __libc_malloc(size);
    if (memory != nullptr)
        liveHeapBytes.fetch_add((long long)malloc_usable_size(memory), std::memory_order_relaxed);
    return memory;
}

void* ledgerCalloc(std::size_t count, std::size_t size) noexcept
{
    auto* memory = __libc_calloc(count, size);
    if (memory != nullptr)
        liveHeapBytes.fetch_add((long long)malloc_usable_size(memory), std::memory_order_relaxed);
    return memory;
}

void* ledgerMemalign(std::size_t alignment, std::size_t size) noexcept
{
    auto* memory = __libc_memalign(alignment, size);
    if (memory != nullptr)
        liveHeapBytes.fetch_add((long long)malloc_usable_size(memory), std::memory_order_relaxed);
    return memory;
}

// The size must be read while the block is still owned, so the subtraction comes before
// __libc_free.
void ledgerFree(void* memory) noexcept
{
    if (memory != nullptr)
        liveHeapBytes.fetch_sub((long long)malloc_usable_size(memory), std::memory_order_relaxed);
    __libc_free(memory);
}

void* ledgerRealloc(void* memory, std::size_t size) noexcept
{
    // The old size is read before the call, because a successful realloc may release the old
    // block.
    const auto before = memory != nullptr ? (long long)malloc_usable_size(memory) : 0;
    // Example: an old block of 24 usable bytes grown into a block of 40 adds 16. A failure with
    // size above 0 changes nothing.
    auto* moved = __libc_realloc(memory, size);
    // A failed realloc keeps the old block; a realloc to size 0 frees it.
    if (moved != nullptr)
        liveHeapBytes.fetch_add((long long)malloc_usable_size(moved) - before, std::memory_order_relaxed);
    else if (size == 0)
        liveHeapBytes.fetch_sub(before, std::memory_order_relaxed);
    return moved;
}
} // namespace

long long LiveHeap::bytes()
{
    // This is the sum over all threads, not just the calling one, and it includes blocks allocated
    // outside any counter.
    return liveHeapBytes.load();
}

bool LiveHeap::isCounted()
{
    return true;
}

extern "C"
{
    //==============================================================================================
    void* malloc(std::size_t size) noexcept
    {
        // These count whether or not a counter is live only in the sense of note(); the ledger
        // below updates in every case.
        note(&ThreadCalls::mallocs);
        return ledgerMalloc(size);
    }

    void* calloc(std::size_t count, std::size_t size) noexcept
    {
        note(&ThreadCalls::mallocs);
        return ledgerCalloc(count, size);
    }

    void* realloc(void* memory, std::size_t size) noexcept
    {
        // realloc counts as one malloc even when it shrinks a block or frees it with size 0.
        note(&ThreadCalls::mallocs);
        return ledgerRealloc(memory, size);
    }

    void* memalign(std::size_t alignment, std::size_t size) noexcept
    {
        note(&ThreadCalls::mallocs);
        return ledgerMemalign(alignment, size);
    }

    void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept
    {
        note(&ThreadCalls::mallocs);
        // aligned_alloc shares the memalign path, so its block enters the ledger the same way.
        return ledgerMemalign(alignment, size);
    }

    int posix_memalign(void** result, std::size_t alignment, std::size_t size) noexcept
    {
        note(&ThreadCalls::mallocs);
        *result = ledgerMemalign(alignment, size);
        // Null with a size of 0 is reported as success; null with a nonzero size reports 12.
        return *result == nullptr && size > 0 ? 12 /* ENOMEM */ : 0;
    }

    void free(void* memory) noexcept
    {
        // Only non-null frees are counted, which mirrors operator delete.
        if (memory != nullptr)
            note(&ThreadCalls::frees);
        ledgerFree(memory);
    }

    //==============================================================================================
    int open(const char* path, int flags, ...)
    {
        // mode is fetched from the variable arguments only when O_CREAT or O_TMPFILE is set.
        // Otherwise the caller passed none, and reading one would be undefined.
        mode_t mode = 0;
        if ((flags & (O_CREAT | O_TMPFILE)) != 0)
        {
            va_list arguments;
            va_start(arguments, flags);
            mode = va_arg(arguments, mode_t);
            va_end(arguments);
        }
        note(&ThreadCalls::opens);
        // The library's function is looked up once, on the first call through this wrapper, and
        // kept in a function-local static. mode is always passed on, and the callee reads it only
        // for the flags above.
        static const auto real = next<int (*)(const char*, int, ...)>("open");
        return real(path, flags, mode);
    }

    int open64(const char* path, int flags, ...)
    {
        mode_t mode = 0;
        if ((flags & (O_CREAT | O_TMPFILE)) != 0)
        {
            va_list arguments;
            va_start(arguments, flags);
            mode = va_arg(arguments, mode_t);
            va_end(arguments);
        }
        note(&ThreadCalls::opens);
        static const auto real = next<int (*)(const char*, int, ...)>("open64");
        return real(path, flags, mode);
    }

    int openat(int directory, const char* path, int flags, ...)
    {
        mode_t mode = 0;
        if ((flags & (O_CREAT | O_TMPFILE)) != 0)
        {
            va_list arguments;
            va_start(arguments, flags);
            mode = va_arg(arguments, mode_t);
            va_end(arguments);
        }
        note(&ThreadCalls::opens);
        static const auto real = next<int (*)(int, const char*, int, ...)>("openat");
        return real(directory, path, flags, mode);
    }

    // An fopen counts as one open here.
    FILE* fopen(const char* path, const char* mode)
    {
        note(&ThreadCalls::opens);
        static const auto real = next<FILE* (*)(const char*, const char*)>("fopen");
        return real(path, mode);
    }

    // Opening a directory counts as an open, the same as opening a file.
    DIR* opendir(const char* path)
    {
        note(&ThreadCalls::opens);
        static const auto real = next<DIR* (*)(const char*)>("opendir");
        return real(path);
    }

    ssize_t read(int fd, void* buffer, size_t count)
    {
        note(&ThreadCalls::reads);
        static const auto real = next<ssize_t (*)(int, void*, size_t)>("read");
        return real(fd, buffer, count);
    }

    // Both the positioned reads and plain read add to reads.
    ssize_t pread(int fd, void* buffer, size_t count, off_t offset)
    {
        note(&ThreadCalls::reads);
        static const auto real = next<ssize_t (*)(int, void*, size_t, off_t)>("pread");
        return real(fd, buffer, count, offset);
    }

    ssize_t pread64(int fd, void* buffer, size_t count, off64_t offset)
    {
        note(&ThreadCalls::reads);
        static const auto real = next<ssize_t (*)(int, void*, size_t, off64_t)>("pread64");
        return real(fd, buffer, count, offset);
    }

    ssize_t write(int fd, const void* buffer, size_t count)
    {
        note(&ThreadCalls::writes);
        static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
        return real(fd, buffer, count);
    }

    // pwrite counts with write under writes.
    ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset)
    {
        note(&ThreadCalls::writes);
        static const auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
        return real(fd, buffer, count, offset);
    }

    int close(int fd)
    {
        note(&ThreadCalls::closes);
        static const auto real = next<int (*)(int)>("close");
        return real(fd);
    }

    // Both seek forms count under seeks.
    off_t lseek(int fd, off_t offset, int whence) noexcept
    {
        note(&ThreadCalls::seeks);
        static const auto real = next<off_t (*)(int, off_t, int)>("lseek");
        return real(fd, offset, whence);
    }

    off64_t lseek64(int fd, off64_t offset, int whence) noexcept
    {
        note(&ThreadCalls::seeks);
        static const auto real = next<off64_t (*)(int, off64_t, int)>("lseek64");
        return real(fd, offset, whence);
    }

    // Every stat variant below counts under stats. The wrapper for each width forwards to the
    // function of the same name.
    int stat(const char* path, struct stat* result) noexcept
    {
        note(&ThreadCalls::stats);
        static const auto real = next<int (*)(const char*, struct stat*)>("stat");
        return real(path, result);
    }

    int stat64(const char* path, struct stat64* result) noexcept
    {
        note(&ThreadCalls::stats);
        static const auto real = next<int (*)(const char*, struct stat64*)>("stat64");
        return real(path, result);
    }

    int lstat(const char* path, struct stat* result) noexcept
    {
        note(&ThreadCalls::stats);
        static const auto real = next<int (*)(const char*, struct stat*)>("lstat");
        return real(path, result);
    }

    int lstat64(const char* path, struct stat64* result) noexcept
    {
        note(&ThreadCalls::stats);
        static const auto real = next<int (*)(const char*, struct stat64*)>("lstat64");
        return real(path, result);
    }

    int fstat(int fd, struct stat* result) noexcept
    {
        note(&ThreadCalls::stats);
        static const auto real = next<int (*)(int, struct stat*)>("fstat");
        return real(fd, result);
    }

    int fstat64(int fd, struct stat64* result) noexcept
    {
        note(&ThreadCalls::stats);
        static const auto real = next<int (*)(int, struct stat64*)>("fstat64");
        return real(fd, result);
    }

    int fstatat(int directory, const char* path, struct stat* result, int flags) noexcept
    {
        note(&ThreadCalls::stats);
        static const auto real = next<int (*)(int, const char*, struct stat*, int)>("fstatat");
        return real(directory, path, result, flags);
    }

    int fstatat64(int directory, const char* path, struct stat64* result, int flags) noexcept
    {
        note(&ThreadCalls::stats);
        static const auto real = next<int (*)(int, const char*, struct stat64*, int)>("fstatat64");
        return real(directory, path, result, flags);
    }

    // access and readlink touch the file system without opening anything, so they count as stats
    // too.
    int access(const char* path, int mode) noexcept
    {
        note(&ThreadCalls::stats);
        static const auto real = next<int (*)(const char*, int)>("access");
        return real(path, mode);
    }

    ssize_t readlink(const char* path, char* buffer, size_t size) noexcept
    {
        note(&ThreadCalls::stats);
        static const auto real = next<ssize_t (*)(const char*, char*, size_t)>("readlink");
        return real(path, buffer, size);
    }

    //==============================================================================================
    // The dynamic linker's own locks do not go through these names, so looking the real ones up
    // from inside them cannot recurse.
    int pthread_mutex_lock(pthread_mutex_t* mutex) noexcept
    {
        // A blocking mutex lock counts under mutexLocks. The timed lock and both rwlock locks
        // below count there too.
        note(&ThreadCalls::mutexLocks);
        static const auto real = next<int (*)(pthread_mutex_t*)>("pthread_mutex_lock");
        return real(mutex);
    }

    int pthread_mutex_trylock(pthread_mutex_t* mutex) noexcept
    {
        // trylock cannot block, so it is kept apart in mutexTries.
        note(&ThreadCalls::mutexTries);
        static const auto real = next<int (*)(pthread_mutex_t*)>("pthread_mutex_trylock");
        return real(mutex);
    }

    int pthread_mutex_timedlock(pthread_mutex_t* mutex, const struct timespec* timeout) noexcept
    {
        note(&ThreadCalls::mutexLocks);
        static const auto real =
            next<int (*)(pthread_mutex_t*, const struct timespec*)>("pthread_mutex_timedlock");
        return real(mutex, timeout);
    }

    int pthread_rwlock_rdlock(pthread_rwlock_t* lock) noexcept
    {
        note(&ThreadCalls::mutexLocks);
        static const auto real = next<int (*)(pthread_rwlock_t*)>("pthread_rwlock_rdlock");
        return real(lock);
    }

    int pthread_rwlock_wrlock(pthread_rwlock_t* lock) noexcept
    {
        note(&ThreadCalls::mutexLocks);
        static const auto real = next<int (*)(pthread_rwlock_t*)>("pthread_rwlock_wrlock");
        return real(lock);
    }

    int pthread_cond_wait(pthread_cond_t* condition, pthread_mutex_t* mutex)
    {
        note(&ThreadCalls::waits);
        // dlvsym asks for the GLIBC_2.3.2 version of the name. glibc exports this function under
        // more than one version, and plain dlsym would not pin which one is returned.
        static const auto real = reinterpret_cast<int (*)(pthread_cond_t*, pthread_mutex_t*)>(
            dlvsym(RTLD_NEXT, "pthread_cond_wait", "GLIBC_2.3.2"));
        return real(condition, mutex);
    }

    int pthread_cond_timedwait(pthread_cond_t* condition, pthread_mutex_t* mutex,
                               const struct timespec* timeout)
    {
        // Timed condition waits count as waits, like untimed ones, and use the same pinned
        // version.
        note(&ThreadCalls::waits);
        static const auto real =
            reinterpret_cast<int (*)(pthread_cond_t*, pthread_mutex_t*, const struct timespec*)>(
                dlvsym(RTLD_NEXT, "pthread_cond_timedwait", "GLIBC_2.3.2"));
        return real(condition, mutex, timeout);
    }

    int sem_wait(sem_t* semaphore)
    {
        // Semaphore waits count as waits.
        note(&ThreadCalls::waits);
        static const auto real = next<int (*)(sem_t*)>("sem_wait");
        return real(semaphore);
    }

    int sem_timedwait(sem_t* semaphore, const struct timespec* timeout)
    {
        note(&ThreadCalls::waits);
        static const auto real = next<int (*)(sem_t*, const struct timespec*)>("sem_timedwait");
        return real(semaphore, timeout);
    }

    int nanosleep(const struct timespec* duration, struct timespec* remaining)
    {
        // Sleeping in any of its forms counts as a wait.
        note(&ThreadCalls::waits);
        static const auto real = next<int (*)(const struct timespec*, struct timespec*)>("nanosleep");
        return real(duration, remaining);
    }

    int clock_nanosleep(clockid_t clock, int flags, const struct timespec* duration,
                        struct timespec* remaining)
    {
        note(&ThreadCalls::waits);
        static const auto real =
            next<int (*)(clockid_t, int, const struct timespec*, struct timespec*)>("clock_nanosleep");
        return real(clock, flags, duration, remaining);
    }

    int usleep(useconds_t microseconds)
    {
        note(&ThreadCalls::waits);
        static const auto real = next<int (*)(useconds_t)>("usleep");
        return real(microseconds);
    }

    int sched_yield() noexcept
    {
        // A yield is counted apart, under yields.
        note(&ThreadCalls::yields);
        static const auto real = next<int (*)()>("sched_yield");
        return real();
    }
}

//==================================================================================================
// Every form of operator new and delete; they go to the C library directly, so that a C++
// allocation counts once, as a new.
void* operator new(std::size_t size)
{
    // Here the ledger is called directly instead of malloc, so the block enters the live-heap
    // count but is tallied only as a new, not also as a malloc.
    note(&ThreadCalls::news);
    if (auto* memory = ledgerMalloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    // The array form forwards to the single form, so an array new counts once.
    return operator new(size);
}

// On failure this form returns null instead of throwing. It is still counted as a new.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    note(&ThreadCalls::news);
    return ledgerMalloc(size == 0 ? 1 : size);
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}

void* operator new(std::size_t size, std::align_val_t alignment)
{
    note(&ThreadCalls::news);
    // The alignment goes to memalign as a plain number. The result is released through ledgerFree
    // like any other block.
    if (auto* memory = ledgerMemalign((std::size_t)alignment, size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return operator new(size, alignment);
}

void operator delete(void* memory) noexcept
{
    if (memory != nullptr)
        note(&ThreadCalls::deletes);
    // Aligned blocks come from memalign, which free can release, so every delete form can end
    // here.
    ledgerFree(memory);
}

void operator delete[](void* memory) noexcept
{
    // The array delete forwards to the plain one, so it counts once.
    operator delete(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    // The size is dropped; the ledger reads the block's own usable size instead.
    operator delete(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    operator delete(memory);
}

void operator delete(void* memory, std::align_val_t) noexcept
{
    // The alignment is not needed to release the block, so it is dropped.
    operator delete(memory);
}

void operator delete[](void* memory, std::align_val_t) noexcept
{
    operator delete(memory);
}

void operator delete(void* memory, std::size_t, std::align_val_t) noexcept
{
    // Size and alignment are both dropped, and the call counts once as a delete.
    operator delete(memory);
}

void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept
{
    operator delete(memory);
}
#endif
