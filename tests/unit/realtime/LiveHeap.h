#pragma once

// The bytes the whole process holds on the heap right now, counted by the realtime test program's
// interposed allocator: what was handed out and not yet given back, whichever thread did either.
// Unlike the resident size it does not count the free space the allocator keeps in its arenas, so
// it grows only when something is kept.
namespace LiveHeap
{
long long bytes();
// False in sanitizer builds, which own the allocator: there bytes() is always 0.
bool isCounted();
} // namespace LiveHeap
