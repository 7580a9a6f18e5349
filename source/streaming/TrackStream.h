#pragma once

#include "common/StopCheck.h"
#include "streaming/AudioBlock.h"
#include "streaming/NonFiniteSamples.h"
#include "streaming/ResampledRun.h"
#include "streaming/ResamplingQuality.h"
#include "streaming/RunSet.h"
#include "streaming/StreamResampler.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <atomic>
#include <limits>
#include <memory>
#include <vector>

// One audio file of one playlist entry, opened for one host sample rate and resampling quality: the
// file's reader, the file decoded into fixed-size blocks of stereo float (or resampled runs), and
// the play cursor with its resampler.
//
// Decoded audio lives in a table with one atomic pointer per block of the file (allocated when the
// file is opened, never resized). A block is decoded by whoever owns decoding (the track loader of
// TrackStreamer, or a caller holding its lock) and published with a release store; the thread that
// plays the stream reads blocks with acquire loads and never waits for one: a block that is not
// there plays as silence in a real-time run, or is decoded on the spot (through a BlockDecoder) in a
// run that must be exact. An evicted block is unpublished and handed back to the caller, who
// reuses its memory only after the player's grace period (see ReaderEpoch).
//
// Positions count frames of the file at the file's own rate. The read position is where the
// resampler's input reads next, so it runs a few frames ahead of what has been heard, as the JUCE
// reader source and resampler did that this class replaces.
//
// High and Very high quality, when the file's rate differs from the host's: the stream holds no
// blocks of the file but a RunSet of resampled runs, which the player only copies. The read
// position is then the file frame at the next output frame. Standard quality, and equal rates in
// every quality, play the file's blocks through StreamResampler.
//
// Threads:
//  - construction, decodeInto, evict, getResidentBlocks: the decoding owner, one at a time;
//  - restartAt, setNextReadPosition, applyRequestedPosition, render: the playing thread only;
//  - addRun, unregisterRun, produceToward: the decoding owner (see RunSet for the runs' threads);
//  - requestPosition: any thread (applied by the playing thread at its next block);
//  - the getters: any thread.
class TrackStream
{
public:
    static constexpr int blockShift = AudioBlock::shift;
    static constexpr int blockFrames = AudioBlock::frames;
    using Block = AudioBlock;
    static constexpr int maxRuns = RunSet::maxRuns;

    // Fills a missing block for a stream whose reader finds it missing, on the reader's thread; its
    // RunSet::Maker side finds or makes a run adopted as current and makes a run's block resident.
    class BlockDecoder : public RunSet::Maker
    {
    public:
        virtual void decodeNow(TrackStream& stream, int blockIndex) = 0;
    };

    // A decoder that decodes directly into newly allocated blocks, for a stream that has a single
    // user (an entry opened on its own, outside a processor).
    static BlockDecoder& directDecoder();

    // Opens the file through the format manager's checked readers. Null when the file cannot be
    // read, or when `shouldStop` stopped the count of a compressed file's frames. File I/O and
    // allocation: never on the audio thread of a real-time run.
    static std::unique_ptr<TrackStream> open(juce::AudioFormatManager& formats, const juce::String& path,
                                             juce::uint64 entryId, float outputSampleRate, int maxBlockSize,
                                             ResamplingQuality quality = ResamplingQuality::standard,
                                             const StopCheck& shouldStop = {});
    ~TrackStream();

    TrackStream(const TrackStream&) = delete;
    TrackStream& operator=(const TrackStream&) = delete;

    juce::uint64 getEntryId() const noexcept { return entryId; }
    float getOutputSampleRate() const noexcept { return outputSampleRate; }
    float getFileSampleRate() const noexcept { return fileSampleRate; }
    juce::int64 getTotalLength() const noexcept { return totalLength; }
    double getResamplingRatio() const noexcept { return resampler.getRatio(); }
    int getNumBlocks() const noexcept { return numBlocks; }
    ResamplingQuality getQuality() const noexcept { return quality; }
    // Whether the stream plays resampled runs (High or Very high, rates that differ).
    bool usesRuns() const noexcept { return runSet != nullptr; }
    // Whether the stream plays at this rate in this quality (equal rates play alike in every one).
    bool matches(float outputRate, ResamplingQuality wantedQuality) const noexcept;
    // The file's samples that were not numbers and were decoded as silence so far; any thread.
    juce::int64 getNonFiniteSamples() const noexcept { return nonFinite.getCount(); }

    //==============================================================================================
    // Decoding side.
    bool isResident(int blockIndex) const noexcept;
    // Decodes the block into the given storage (ownership passes to the stream) and publishes it.
    void decodeInto(int blockIndex, Block* storage);
    // Unpublishes a block and returns its storage (null if it was not resident).
    Block* evict(int blockIndex) noexcept;
    const std::vector<int>& getResidentBlocks() const noexcept { return residentBlocks; }

    // Runs (see RunSet): all null or false for a stream that does not use them.
    ResampledRun* getRun(int slot) const noexcept { return runSet != nullptr ? runSet->get(slot) : nullptr; }
    ResampledRun* addRun(juce::int64 anchor) { return runSet != nullptr ? runSet->add(anchor) : nullptr; }
    bool unregisterRun(ResampledRun* run) noexcept { return runSet != nullptr && runSet->unregister(run); }
    ResampledRun* findSpareRunAt(juce::int64 anchor) const noexcept
    {
        return runSet != nullptr ? runSet->findSpareAt(anchor) : nullptr;
    }
    ResampledRun* findRunServing(juce::int64 frame) const noexcept
    {
        return runSet != nullptr ? runSet->findServing(frame) : nullptr;
    }
    ResampledRun* getCurrentRun() const noexcept
    {
        return runSet != nullptr ? runSet->getCurrent() : nullptr;
    }
    juce::int64 getCurrentRunOutput() const noexcept
    {
        return runSet != nullptr ? runSet->getCurrentOutput() : 0;
    }
    bool adoptRun(ResampledRun* run) noexcept { return runSet == nullptr || runSet->adopt(run); }
    // Decoding owner: one step toward making the run's block resident: produces the run's next
    // block, after a rewind when the block lies behind what the run has made. Returns storage when
    // it was not used.
    Block* produceToward(ResampledRun& run, int blockIndex, Block* storage);

    //==============================================================================================
    // Play side.
    // The read position as last published (after every block and every move).
    juce::int64 getNextReadPosition() const noexcept { return publishedPosition.load(); }
    // The cursor itself, which a request from another thread does not move until it is applied.
    // Playing thread only.
    juce::int64 getCursorPosition() const noexcept { return readPosition; }
    // Where the next block will read: a requested position not yet applied, else the read position.
    juce::int64 getPositionToLoad() const noexcept;
    // The file frame the next output frame hears (the resampler's buffered input comes first).
    // Playing thread only.
    double getNextHeardFrame() const noexcept
    {
        return runSet != nullptr ? runSet->getNextHeardFrame()
                                 : (double)readPosition - resampler.getBufferedInputFrames();
    }
    // Where the cursor really is, as the player last published it (a request does not change it).
    juce::int64 getPlayedPosition() const noexcept { return playedPosition.load(); }
    // A move asked for by another thread; it is visible in getNextReadPosition at once and applied
    // to the cursor at the start of the player's next block.
    void requestPosition(juce::int64 frame) noexcept;
    bool applyRequestedPosition() noexcept;

    // Starts playing afresh at the frame: empty resampler, no pending move.
    void restartAt(juce::int64 frame) noexcept;
    // Moves the cursor, keeping what the resampler has buffered (it is heard first).
    void setNextReadPosition(juce::int64 frame) noexcept;

    // Renders numSamples output frames into the buffer's first two channels from startSample,
    // advancing the read position. Missing blocks are filled through decoder when it is given, else
    // they play as silence. mayAllocate lets the resampler grow for an unexpectedly large block
    // (otherwise it splits the block). Returns the number of input frames that were missing.
    int render(juce::AudioBuffer<float>& buffer, int startSample, int numSamples, BlockDecoder* decoder,
               bool mayAllocate);

private:
    class RunInput : public ResampledRun::Input
    {
    public:
        explicit RunInput(TrackStream& owner)
            : stream(owner)
        {
        }
        void readFrames(juce::int64 start, int count, float* left, float* right) override;

    private:
        TrackStream& stream;
    };

    TrackStream(std::unique_ptr<juce::AudioFormatReader> reader, juce::uint64 entryId, float outputSampleRate,
                int maxBlockSize, ResamplingQuality quality);

    // Copies input frames at start into left/right; frames outside the file are silence. Returns how
    // many frames of the file were missing.
    int copyFrames(juce::int64 start, int count, float* left, float* right, BlockDecoder* decoder) noexcept;

    static constexpr juce::int64 noRequest = std::numeric_limits<juce::int64>::min();

    // Immutable after construction.
    const std::unique_ptr<juce::AudioFormatReader> reader; // decoding owner only
    const juce::uint64 entryId;
    const float outputSampleRate;
    const float fileSampleRate;
    const juce::int64 totalLength;
    const int numBlocks;
    const std::unique_ptr<std::atomic<Block*>[]> table;
    const ResamplingQuality quality;

    // Decoding owner only.
    std::vector<int> residentBlocks;
    RunInput runInput{*this};
    // Decoding owner for what it replaces; its count is read by any thread.
    NonFiniteSamples nonFinite;

    // Playing thread only.
    StreamResampler resampler;
    juce::int64 readPosition = 0;
    // Null unless the stream plays resampled runs; set at construction.
    std::unique_ptr<RunSet> runSet;

    // Shared.
    std::atomic<juce::int64> publishedPosition{0};
    std::atomic<juce::int64> playedPosition{0};
    std::atomic<juce::int64> requestedPosition{noRequest};
};
