#pragma once

#include "streaming/AudioBlock.h"
#include "streaming/ResamplingQuality.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <vector>

struct soxr;

// A stretch of a track converted to the host's rate by one continuous libsoxr resampler, starting
// at a file frame (its anchor: a cue, point A, the file start, a place the player jumped to). The
// run is a sequence of host-rate blocks: output frame j of the run is the file at the time
// anchor + j * fileRate / hostRate, so its first frame is exactly the file's frame at the anchor.
//
// Exact timing. With num/den the reduced ratio of the file's rate to the host's, m * num input
// frames give exactly m * den output frames, and libsoxr's output is already aligned with its input
// (output frame k lies at input time k * num / den: it compensates its filter's delay). The
// resampler therefore starts m * num frames before the anchor (the file's audio where there is
// some, silence before the file's start) and the first m * den output frames are dropped. Past the
// end of the file it is fed silence, so its last blocks hold the filter's true decay.
//
// Blocks are produced in order only. A block that was evicted and is needed again makes the run
// start over from its anchor (rewind); libsoxr is deterministic, so the blocks it produces again
// are the same samples, and those still resident are kept as they are. A run's content depends on
// nothing but the file, the two rates, the quality and the anchor: offline renders that make their
// runs on the calling thread are identical to each other and to what the loader makes.
//
// Threads: construction, produceNext, rewind, evict and the resident list belong to the decoding
// owner (the track loader, or a caller holding its lock). getBlock, isResident and the mapping
// functions are for any thread (the player); blocks are published with release stores.
class ResampledRun
{
public:
    // Where the input comes from: the file's frames, decoded by the decoding owner.
    class Input
    {
    public:
        virtual ~Input() = default;
        // Fills count frames from start; frames outside the file are silence.
        virtual void readFrames(juce::int64 start, int count, float* left, float* right) = 0;
    };

    // Input frames the resampler reads before the anchor, at least (rounded up to m * num).
    static constexpr int minimumPreRollFrames = 4096;

    ResampledRun(juce::int64 anchor, juce::int64 fileLength, int fileRate, int outputRate,
                 ResamplingQuality quality);
    ~ResampledRun();

    ResampledRun(const ResampledRun&) = delete;
    ResampledRun& operator=(const ResampledRun&) = delete;

    juce::int64 getAnchor() const noexcept { return anchor; }
    int getNumBlocks() const noexcept { return numBlocks; }

    // The run's output frame nearest to a file frame at or after the anchor (half an output frame
    // at most from it), and the file frame at or just before an output frame.
    juce::int64 outputFrameFor(juce::int64 fileFrame) const noexcept;
    juce::int64 fileFrameAt(juce::int64 outputFrame) const noexcept;
    // Output frames for a number of seconds at the host's rate.
    juce::int64 outputFramesFor(double seconds) const noexcept { return (juce::int64)(seconds * outputRate); }

    const AudioBlock* getBlock(int index) const noexcept;
    bool isResident(int index) const noexcept { return getBlock(index) != nullptr; }

    //==============================================================================================
    // Decoding owner.
    int getProducedBlocks() const noexcept { return producedBlocks; }
    // Produces the next block in order into storage and publishes it. Returns storage when it was
    // not used (the block is still resident from before a rewind, or the run has no more blocks).
    AudioBlock* produceNext(Input& input, AudioBlock* storage);
    // Starts producing again from the anchor (resident blocks stay). Also frees the resampler (about
    // 200 KB at High quality) of a run that has made what it is wanted for.
    void rewind() noexcept;
    bool hasResampler() const noexcept { return resampler != nullptr; }
    // Unpublishes a block and returns it (null if it was not resident).
    AudioBlock* evict(int index) noexcept;
    const std::vector<int>& getResidentBlocks() const noexcept { return residentBlocks; }

private:
    void startResampler();
    void fill(Input& input, AudioBlock& block);

    static constexpr int inputChunk = 2048;

    // Immutable after construction.
    const juce::int64 anchor;
    const int fileRate;
    const int outputRate;
    const ResamplingQuality quality;
    const juce::int64 num; // input frames ...
    const juce::int64 den; // ... per this many output frames
    const juce::int64 preRollUnits;
    const int numBlocks;
    const std::unique_ptr<std::atomic<AudioBlock*>[]> table;

    // Decoding owner.
    soxr* resampler = nullptr;
    int producedBlocks = 0;
    juce::int64 nextInputFrame = 0;
    juce::int64 outputToDrop = 0;
    int chunkUsed = 0;
    int chunkLeft = 0;
    std::vector<float> chunk; // left then right, inputChunk frames each
    std::vector<int> residentBlocks;
};
