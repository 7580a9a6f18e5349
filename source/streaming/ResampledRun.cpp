/*
 * Resamples one run of a file into host-rate blocks with a libsoxr instance that is created on
 * first use. produceNext() fills blocks strictly in order, feeds fill() from fixed-size input
 * chunks and drops the pre-roll output. The atomic table publishes each block for the player, and
 * residentBlocks lists the occupied indices for eviction. rewind() resets the input position and
 * the drop count so that production restarts at the anchor.
 */
#include "streaming/ResampledRun.h"

#include <soxr.h>

#include <algorithm>
#include <cstring>
#include <numeric>

namespace
{
juce::int64 reducedInput(int fileRate, int outputRate)
{
    // 44100 to 48000 has a gcd of 300, so num is 147 and den is 160.
    return fileRate / std::gcd(fileRate, outputRate);
}

juce::int64 reducedOutput(int fileRate, int outputRate)
{
    return outputRate / std::gcd(fileRate, outputRate);
}

int blocksFor(juce::int64 anchor, juce::int64 fileLength, juce::int64 num, juce::int64 den)
{
    const auto inputFrames = juce::jmax((juce::int64)0, fileLength - anchor);
    // Output frames are rounded up, so a partial last frame still gets space: 147 input frames at
    // 147/160 give 160, and 148 give 162.
    const auto outputFrames = (inputFrames * den + num - 1) / num;
    return (int)((outputFrames + AudioBlock::frames - 1) >> AudioBlock::shift);
}

unsigned long recipeFor(ResamplingQuality quality)
{
    // Anything other than veryHigh, standard included, uses the HQ recipe.
    return quality == ResamplingQuality::veryHigh ? SOXR_VHQ : SOXR_HQ;
}
} // namespace

ResampledRun::ResampledRun(juce::int64 anchorFrame, juce::int64 fileLength, int fileSampleRate,
                           int outputSampleRate, ResamplingQuality resamplingQuality)
    : anchor(anchorFrame)
    , fileRate(fileSampleRate)
    , outputRate(outputSampleRate)
    , quality(resamplingQuality)
    , num(reducedInput(fileSampleRate, outputSampleRate))
    , den(reducedOutput(fileSampleRate, outputSampleRate))
    , preRollUnits((minimumPreRollFrames + num - 1) / num)
    , numBlocks(blocksFor(anchorFrame, fileLength, num, den))
    , table(std::make_unique<std::atomic<AudioBlock*>[]>((size_t)juce::jmax(1, numBlocks)))
    , chunk((size_t)inputChunk * 2)
{
    residentBlocks.reserve(16);
    // Sets the first input frame and the drop count that the first produceNext relies on.
    rewind();
}

ResampledRun::~ResampledRun()
{
    // Each block still in the table is owned by the run; evicted ones were handed back by evict().
    for (int i = 0; i < numBlocks; ++i)
        delete table[(size_t)i].load();
    if (resampler != nullptr)
        soxr_delete(resampler);
}

juce::int64 ResampledRun::outputFrameFor(juce::int64 fileFrame) const noexcept
{
    const auto offset = juce::jmax((juce::int64)0, fileFrame - anchor);
    // Rounds to the nearest output frame. With 147/160, offset 1 gives (320 + 147) / 294 = 1.
    return (2 * offset * den + num) / (2 * num);
}

juce::int64 ResampledRun::fileFrameAt(juce::int64 outputFrame) const noexcept
{
    // Integer division floors, so the result is at or before the exact file time.
    return anchor + outputFrame * num / den;
}

const AudioBlock* ResampledRun::getBlock(int index) const noexcept
{
    if (!juce::isPositiveAndBelow(index, numBlocks))
        return nullptr;
    return table[(size_t)index].load(std::memory_order_acquire);
}

//==================================================================================================
void ResampledRun::rewind() noexcept
{
    // The resampler is freed, and produceNext makes a fresh one on demand.
    if (resampler != nullptr)
        soxr_delete(resampler);
    resampler = nullptr;
    producedBlocks = 0;
    // For 147/160, preRollUnits is ceil(4096 / 147) = 28, so input starts 4116 frames before the
    // anchor and 4480 output frames are dropped.
    nextInputFrame = anchor - preRollUnits * num;
    outputToDrop = preRollUnits * den;
    chunkUsed = 0;
    chunkLeft = 0;
}

void ResampledRun::startResampler()
{
    // A fresh instance rather than soxr_clear, so that a rewound run is made exactly as a new one.
    const auto io = soxr_io_spec(SOXR_FLOAT32_S, SOXR_FLOAT32_S);
    const auto recipe = soxr_quality_spec(recipeFor(quality), 0);
    // One thread: the loader's own, and no thread pool behind it.
    const auto runtime = soxr_runtime_spec(1);
    soxr_error_t error = nullptr;
    resampler = soxr_create((double)fileRate, (double)outputRate, 2, &error, &io, &recipe, &runtime);
    // On an error no resampler is kept, and produceNext then hands storage back unused.
    if (error != nullptr && resampler != nullptr)
    {
        soxr_delete(resampler);
        resampler = nullptr;
    }
}

AudioBlock* ResampledRun::produceNext(Input& input, AudioBlock* storage)
{
    // Returning storage tells the caller that it still owns it.
    if (producedBlocks >= numBlocks)
        return storage;
    if (resampler == nullptr)
        startResampler();
    if (resampler == nullptr)
        return storage;

    const int index = producedBlocks++;
    // The block is filled even when it is already resident, so the resampler advances and the next
    // block continues seamlessly.
    fill(input, *storage);
    // Made again after a rewind: the resident block holds the same samples, and the player may be
    // reading it.
    if (isResident(index))
        return storage;

    // The release store pairs with getBlock's acquire, so the player sees the filled samples.
    table[(size_t)index].store(storage, std::memory_order_release);
    residentBlocks.push_back(index);
    return nullptr;
}

void ResampledRun::fill(Input& input, AudioBlock& block)
{
    int filled = 0;
    while (filled < AudioBlock::frames)
    {
        if (chunkLeft == 0)
        {
            // The chunk holds left then right, so the right channel starts inputChunk floats in.
            input.readFrames(nextInputFrame, inputChunk, chunk.data(), chunk.data() + inputChunk);
            nextInputFrame += inputChunk;
            chunkUsed = 0;
            chunkLeft = inputChunk;
        }

        // The pre-roll's output goes into the block too, and is written over.
        const bool dropping = outputToDrop > 0;
        const int at = dropping ? 0 : filled;
        // While dropping, room is capped at what is left to drop, so no kept output frame is
        // written over.
        const auto room = dropping ? (size_t)juce::jmin(outputToDrop, (juce::int64)AudioBlock::frames)
                                   : (size_t)(AudioBlock::frames - filled);
        const float* in[2] = {chunk.data() + chunkUsed, chunk.data() + inputChunk + chunkUsed};
        float* out[2] = {block.samples[0] + at, block.samples[1] + at};
        size_t consumed = 0;
        size_t produced = 0;
        // An error, or a call that neither consumed nor produced anything, fills the rest of the
        // block with silence.
        if (soxr_process(resampler, in, (size_t)chunkLeft, &consumed, out, room, &produced) != nullptr ||
            (consumed == 0 && produced == 0))
        {
            // Never expected; silence rather than a loop that never ends.
            std::memset(block.samples[0] + filled, 0, sizeof(float) * (size_t)(AudioBlock::frames - filled));
            std::memset(block.samples[1] + filled, 0, sizeof(float) * (size_t)(AudioBlock::frames - filled));
            return;
        }
        chunkUsed += (int)consumed;
        chunkLeft -= (int)consumed;
        if (dropping)
            outputToDrop -= (juce::int64)produced;
        else
            filled += (int)produced;
    }
}

AudioBlock* ResampledRun::evict(int index) noexcept
{
    if (!juce::isPositiveAndBelow(index, numBlocks))
        return nullptr;
    // The exchange both unpublishes the block and takes ownership of it, so it is returned at most
    // once.
    auto* block = table[(size_t)index].exchange(nullptr);
    if (block != nullptr)
    {
        const auto found = std::find(residentBlocks.begin(), residentBlocks.end(), index);
        if (found != residentBlocks.end())
        {
            *found = residentBlocks.back();
            residentBlocks.pop_back();
        }
    }
    return block;
}
