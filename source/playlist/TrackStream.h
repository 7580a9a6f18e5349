#pragma once

#include "playlist/StreamResampler.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <limits>
#include <memory>
#include <vector>

// One audio file of one playlist entry, opened for one host sample rate: the file's reader, the
// file decoded into fixed-size blocks of stereo float, and the play cursor with its resampler.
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
// Threads:
//  - construction, decodeInto, evict, getResidentBlocks: the decoding owner, one at a time;
//  - restartAt, setNextReadPosition, applyRequestedPosition, render: the playing thread only;
//  - requestPosition: any thread (applied by the playing thread at its next block);
//  - the getters: any thread.
class TrackStream
{
public:
    static constexpr int blockShift = 13;
    static constexpr int blockFrames = 1 << blockShift;

    struct Block
    {
        float samples[2][blockFrames];
    };

    // Fills a missing block for a stream whose reader finds it missing, on the reader's thread.
    class BlockDecoder
    {
    public:
        virtual ~BlockDecoder() = default;
        virtual void decodeNow(TrackStream& stream, int blockIndex) = 0;
    };

    // A decoder that decodes directly into newly allocated blocks, for a stream that has a single
    // user (an entry opened on its own, outside a processor).
    static BlockDecoder& directDecoder();

    // Opens the file through the format manager's checked readers. Null when the file cannot be
    // read. File I/O and allocation: never on the audio thread of a real-time run.
    static std::unique_ptr<TrackStream> open(juce::AudioFormatManager& formats, const juce::String& path,
                                             juce::uint64 entryId, float outputSampleRate, int maxBlockSize);
    ~TrackStream();

    TrackStream(const TrackStream&) = delete;
    TrackStream& operator=(const TrackStream&) = delete;

    juce::uint64 getEntryId() const noexcept { return entryId; }
    float getOutputSampleRate() const noexcept { return outputSampleRate; }
    float getFileSampleRate() const noexcept { return fileSampleRate; }
    juce::int64 getTotalLength() const noexcept { return totalLength; }
    double getResamplingRatio() const noexcept { return resampler.getRatio(); }
    int getNumBlocks() const noexcept { return numBlocks; }

    //==============================================================================================
    // Decoding side.
    bool isResident(int blockIndex) const noexcept;
    // Decodes the block into the given storage (ownership passes to the stream) and publishes it.
    void decodeInto(int blockIndex, Block* storage);
    // Unpublishes a block and returns its storage (null if it was not resident).
    Block* evict(int blockIndex) noexcept;
    const std::vector<int>& getResidentBlocks() const noexcept { return residentBlocks; }

    //==============================================================================================
    // Play side.
    // The read position as last published (after every block and every move).
    juce::int64 getNextReadPosition() const noexcept { return publishedPosition.load(); }
    // The cursor itself, which a request from another thread does not move until it is applied.
    // Playing thread only.
    juce::int64 getCursorPosition() const noexcept { return readPosition; }
    // Where the next block will read: a requested position not yet applied, else the read position.
    juce::int64 getPositionToLoad() const noexcept;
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
    TrackStream(std::unique_ptr<juce::AudioFormatReader> reader, juce::uint64 entryId, float outputSampleRate,
                int maxBlockSize);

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

    // Decoding owner only.
    std::vector<int> residentBlocks;

    // Playing thread only.
    StreamResampler resampler;
    juce::int64 readPosition = 0;

    // Shared.
    std::atomic<juce::int64> publishedPosition{0};
    std::atomic<juce::int64> playedPosition{0};
    std::atomic<juce::int64> requestedPosition{noRequest};
};
