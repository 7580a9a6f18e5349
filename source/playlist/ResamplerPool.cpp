/*
 * Keeps finished libsoxr resamplers in one idle list shared by every caller and guarded by a
 * mutex, so that acquire with the same file rate, output rate and quality reuses a cleared one
 * before creating another. release clears a resampler and keeps it while fewer than maxIdle are
 * idle in total; when clearing fails or the list is full, it is deleted.
 */
#include "playlist/ResamplerPool.h"

#include <soxr.h>

#include <mutex>
#include <vector>

namespace
{
struct IdleResampler
{
    soxr* resampler;
    int fileRate;
    int outputRate;
    ResamplingQuality quality;
};

// Enough for every stream the loader keeps (each has a few runs that may hold a resampler at once).
constexpr size_t maxIdle = 16;

std::mutex idleMutex;
std::vector<IdleResampler> idle; // guarded by idleMutex

soxr* create(int fileRate, int outputRate, ResamplingQuality quality)
{
    // Two channels of split float for input and output; veryHigh selects the very-high recipe,
    // every other quality the high one.
    const auto io = soxr_io_spec(SOXR_FLOAT32_S, SOXR_FLOAT32_S);
    const auto recipe = soxr_quality_spec(quality == ResamplingQuality::veryHigh ? SOXR_VHQ : SOXR_HQ, 0);
    // One thread: the caller's own, and no thread pool behind it.
    const auto runtime = soxr_runtime_spec(1);
    soxr_error_t error = nullptr;
    auto* resampler = soxr_create((double)fileRate, (double)outputRate, 2, &error, &io, &recipe, &runtime);
    if (error != nullptr && resampler != nullptr)
    {
        soxr_delete(resampler);
        return nullptr;
    }
    return resampler;
}
} // namespace

soxr* ResamplerPool::acquire(int fileRate, int outputRate, ResamplingQuality quality)
{
    {
        const std::lock_guard<std::mutex> lock(idleMutex);
        for (auto it = idle.begin(); it != idle.end(); ++it)
        {
            if (it->fileRate == fileRate && it->outputRate == outputRate && it->quality == quality)
            {
                auto* resampler = it->resampler;
                idle.erase(it);
                return resampler;
            }
        }
    }
    // Created outside the lock, so a slow creation never holds up other threads' acquire or
    // release.
    return create(fileRate, outputRate, quality);
}

void ResamplerPool::release(soxr* resampler, int fileRate, int outputRate, ResamplingQuality quality)
{
    if (resampler == nullptr)
        return;
    if (soxr_clear(resampler) == nullptr)
    {
        const std::lock_guard<std::mutex> lock(idleMutex);
        if (idle.size() < maxIdle)
        {
            // Reserved once at full size, so later pushes never reallocate the list.
            if (idle.capacity() < maxIdle)
                idle.reserve(maxIdle);
            idle.push_back({resampler, fileRate, outputRate, quality});
            return;
        }
    }
    soxr_delete(resampler);
}
