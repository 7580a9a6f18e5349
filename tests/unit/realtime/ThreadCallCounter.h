#pragma once

// Counts, per thread, the calls that a real-time audio callback must never make: heap allocation
// and release (C and C++), file-system calls, and locks or waits that can block.
//
// The test program interposes the functions themselves (it defines malloc, operator new, open,
// read, stat, pthread_mutex_lock and the others, and forwards to the C library), so every call made
// from our code or from JUCE is seen, whichever wrapper it comes through. Only the thread that
// created a counter is counted, and only while the counter lives. Sanitizer builds own the
// allocator and these entry points: there only operator new and delete are counted (news and
// deletes; see isAvailable), which still shows every C++ allocation the audio thread makes.
struct ThreadCalls
{
    long mallocs = 0;    // malloc, calloc, realloc, memalign, aligned_alloc, posix_memalign
    long frees = 0;      // free
    long news = 0;       // every operator new
    long deletes = 0;    // every operator delete
    long opens = 0;      // open, open64, openat, fopen, opendir
    long reads = 0;      // read, pread, pread64
    long writes = 0;     // write, pwrite
    long closes = 0;     // close
    long stats = 0;      // stat, lstat, fstat, fstatat (and the 64-bit forms), access, readlink
    long seeks = 0;      // lseek, lseek64
    long mutexLocks = 0; // pthread_mutex_lock, pthread_mutex_timedlock, pthread_rwlock_*lock
    long mutexTries = 0; // pthread_mutex_trylock (cannot block, counted apart)
    long waits = 0;      // pthread_cond_*wait, sem_*wait, nanosleep, usleep, clock_nanosleep
    long yields = 0;     // sched_yield (spinning on a lock held elsewhere)

    // Heap traffic of any kind, counted in every build.
    long allocations() const { return mallocs + news; }
    long releases() const { return frees + deletes; }

    long fileCalls() const { return opens + reads + writes + closes + stats + seeks; }
    long total() const
    {
        return mallocs + frees + news + deletes + fileCalls() + mutexLocks + mutexTries + waits + yields;
    }
};

class ThreadCallCounter
{
public:
    ThreadCallCounter();
    ~ThreadCallCounter();

    ThreadCallCounter(const ThreadCallCounter&) = delete;
    ThreadCallCounter& operator=(const ThreadCallCounter&) = delete;

    // The calls this thread made since the counter was created.
    ThreadCalls get() const;

    // Whether every kind of call is counted; otherwise only news and deletes are.
    static bool isAvailable();

private:
    ThreadCalls atStart;
    bool wasCounting;
};
