#pragma once

#include "playlist/ResamplingQuality.h"

struct soxr;

// Keeps libsoxr resamplers that runs have finished with, for the next run with the same rates and
// quality. A run starts a resampler at every anchor, drag and rewind, and each one holds a few
// hundred kilobytes in blocks of many sizes: creating and deleting them for every run left the
// loader's heap more fragmented hour after hour, where reusing a cleared one allocates nothing.
// A cleared resampler produces what a new one would (soxr_clear: "ready for fresh signal, same
// config"; tested).
//
// Threads: the loader thread and non-real-time players (never the audio thread); a mutex guards
// the idle list.
namespace ResamplerPool
{
// A resampler from fileRate to outputRate for two channels of 32-bit float, ready for a fresh
// signal; null if libsoxr refuses the rates.
soxr* acquire(int fileRate, int outputRate, ResamplingQuality quality);
// Hands a resampler that acquire returned back (null is ignored). Beyond a few idle ones per
// kind, it is deleted.
void release(soxr* resampler, int fileRate, int outputRate, ResamplingQuality quality);
} // namespace ResamplerPool
