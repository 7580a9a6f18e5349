#pragma once

// Counts the heap allocations and frees that the calling thread makes while the object lives. The
// test program replaces the C allocator (JUCE's HeapBlock and AudioBuffer use it directly, and
// operator new ends in it); in sanitizer builds, which own the C allocator, it replaces operator
// new and delete instead. Other threads are not counted.
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    ScopedAllocationCounter(const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator=(const ScopedAllocationCounter&) = delete;

    long getAllocations() const;
    long getDeallocations() const;

private:
    long allocationsAtStart;
    long deallocationsAtStart;
    bool wasCounting;
};
