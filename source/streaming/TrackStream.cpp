/*
 * Decodes a file into fixed-size blocks held in an atomic table and plays them at the host's rate.
 * Playback goes through the stream's StreamResampler over the block table, or through a RunSet of
 * resampled runs for a non-standard quality at a differing rate. The decoding owner fills and
 * evicts blocks (decodeInto, evict) while the player copies them lock-free in copyFrames. A
 * missing block plays as silence and is counted, unless a BlockDecoder is given, which decodes it
 * on the spot. A position is requested from outside, applied by the player, and published again
 * after every render.
 */
#include "streaming/TrackStream.h"

#include "media/AudioFileGuard.h"

#include <cstring>

namespace
{
// Decodes on the calling thread into newly allocated blocks, for exact rendering; directDecoder
// shares one static instance.
class AllocatingDecoder : public TrackStream::BlockDecoder
{
public:
    void decodeNow(TrackStream& stream, int blockIndex) override
    {
        if (!stream.isResident(blockIndex))
            stream.decodeInto(blockIndex, new TrackStream::Block);
    }

    ResampledRun* startRunNow(TrackStream& stream, juce::int64 anchor) override
    {
        auto* run = stream.findSpareRunAt(anchor);
        // With no spare run at the anchor, the current run is reused when it is anchored there.
        if (auto* current = stream.getCurrentRun();
            run == nullptr && current != nullptr && current->getAnchor() == anchor)
            run = current;
        if (run == nullptr)
            run = stream.addRun(anchor);
        // Every slot is taken: registered runs are unregistered and deleted one at a time until
        // addRun succeeds. unregisterRun refuses the adopted run, so that one survives.
        if (run == nullptr)
        {
            // A stream with a single user: nobody else reads a run that is not its current one.
            for (int slot = 0; slot < TrackStream::maxRuns && run == nullptr; ++slot)
                if (auto* old = stream.getRun(slot); old != nullptr && stream.unregisterRun(old))
                {
                    delete old;
                    run = stream.addRun(anchor);
                }
        }
        return run != nullptr && stream.adoptRun(run) ? run : nullptr;
    }

    void produceNow(TrackStream& stream, ResampledRun& run, int blockIndex) override
    {
        // Produces blocks in order until the target is resident or lies past the run's end. The
        // block that produceToward hands back is freed at once.
        while (!run.isResident(blockIndex) && blockIndex < run.getNumBlocks())
        {
            const auto before = run.getProducedBlocks();
            const bool startsOver = blockIndex < before;
            delete stream.produceToward(run, blockIndex, new TrackStream::Block);
            // A target at or past what was produced that brings no progress cannot be reached, so
            // the loop stops here instead of spinning.
            if (!startsOver && run.getProducedBlocks() == before)
                return;
        }
    }
};

int blocksFor(juce::int64 frames)
{
    // Rounds up so a partial last block counts; for example, blockFrames + 1 frames give 2 blocks,
    // and 0 frames give 0.
    return (int)((frames + TrackStream::blockFrames - 1) >> TrackStream::blockShift);
}

double ratioFor(const juce::AudioFormatReader& reader, float outputSampleRate)
{
    // Input frames per output frame; for example, a 44100 Hz file on a 48000 Hz host gives
    // 0.91875.
    return reader.sampleRate / (double)outputSampleRate;
}
} // namespace

TrackStream::BlockDecoder& TrackStream::directDecoder()
{
    static AllocatingDecoder decoder;
    return decoder;
}

std::unique_ptr<TrackStream> TrackStream::open(juce::AudioFormatManager& formats, const juce::String& path,
                                               juce::uint64 entryId, float outputSampleRate, int maxBlockSize,
                                               ResamplingQuality quality, const StopCheck& shouldStop)
{
    // Before the host has told us its rate there is nothing to convert to.
    if (outputSampleRate <= 0.0f)
        return nullptr;

    auto reader = AudioFileGuard::createCheckedReader(formats, juce::File(path), shouldStop);
    // Rejects a file the guard would not open, or one that reports no rate or a negative length. A
    // zero-length file still opens, with no blocks.
    if (reader == nullptr || reader->sampleRate <= 0.0 || reader->lengthInSamples < 0)
        return nullptr;

    return std::unique_ptr<TrackStream>(
        new TrackStream(std::move(reader), entryId, outputSampleRate, juce::jmax(1, maxBlockSize), quality));
}

// The resampler's ring holds one maximal block of input plus 64 frames; for example, 512 output
// frames at 0.91875 give 470 + 64 = 534.
TrackStream::TrackStream(std::unique_ptr<juce::AudioFormatReader> fileReader, juce::uint64 id,
                         float outputRate, int maxBlockSize, ResamplingQuality resamplingQuality)
    : reader(std::move(fileReader))
    , entryId(id)
    , outputSampleRate(outputRate)
    , fileSampleRate((float)reader->sampleRate)
    , totalLength(reader->lengthInSamples)
    , numBlocks(blocksFor(totalLength))
    , table(std::make_unique<std::atomic<Block*>[]>((size_t)numBlocks))
    , quality(resamplingQuality)
    , nonFinite((int)reader->numChannels)
    , resampler(ratioFor(*reader, outputRate),
                juce::roundToInt(maxBlockSize * ratioFor(*reader, outputRate)) + 64)
{
    // Lets decodeInto append without reallocating for the first 64 resident blocks.
    residentBlocks.reserve(64);
    // Runs exist only when conversion is needed at a non-standard quality; otherwise render goes
    // through the resampler.
    if (quality != ResamplingQuality::standard && fileSampleRate != outputSampleRate)
        runSet = std::make_unique<RunSet>(*this, totalLength, fileSampleRate, outputSampleRate, quality,
                                          resampler.getRatio());
}

TrackStream::~TrackStream()
{
    for (int i = 0; i < numBlocks; ++i)
        delete table[(size_t)i].load();
}

bool TrackStream::matches(float outputRate, ResamplingQuality wantedQuality) const noexcept
{
    // Equal rates need no conversion, so such a stream matches any wanted quality.
    return outputSampleRate == outputRate && (quality == wantedQuality || fileSampleRate == outputSampleRate);
}

//==================================================================================================
bool TrackStream::isResident(int blockIndex) const noexcept
{
    return juce::isPositiveAndBelow(blockIndex, numBlocks) && table[(size_t)blockIndex].load() != nullptr;
}

void TrackStream::decodeInto(int blockIndex, Block* storage)
{
    // Taking ownership first frees the storage on each early return.
    std::unique_ptr<Block> block(storage);
    if (!juce::isPositiveAndBelow(blockIndex, numBlocks) || isResident(blockIndex))
        return;

    const auto start = (juce::int64)blockIndex << blockShift;
    const auto count = (int)juce::jmin((juce::int64)blockFrames, totalLength - start);
    float* channels[2] = {block->samples[0], block->samples[1]};
    // The view wraps the block's two arrays without copying, so the reader writes straight into
    // the block.
    juce::AudioBuffer<float> view(channels, 2, blockFrames);
    // Decoded exactly as the JUCE reader source reads: both channels requested, a mono file copied
    // to the right, further channels ignored; the part of the last block beyond the file is silence.
    view.clear();
    // count is short only in the last block; for example, a file of blockFrames + 100 frames reads
    // 100 frames into block 1, and the rest stays cleared.
    reader->read(&view, 0, count, start, true, true);
    nonFinite.silence(start, count, channels[0], channels[1]);

    // The release store comes after the samples are written and pairs with the acquire load in
    // copyFrames, so a reader that sees the pointer also sees the data.
    table[(size_t)blockIndex].store(block.release(), std::memory_order_release);
    residentBlocks.push_back(blockIndex);
}

TrackStream::Block* TrackStream::evict(int blockIndex) noexcept
{
    if (!juce::isPositiveAndBelow(blockIndex, numBlocks))
        return nullptr;
    // The exchange hands a block to one caller only. Its index then leaves residentBlocks by
    // swap-and-pop, which does not keep that list's order.
    auto* block = table[(size_t)blockIndex].exchange(nullptr);
    if (block != nullptr)
    {
        const auto found = std::find(residentBlocks.begin(), residentBlocks.end(), blockIndex);
        if (found != residentBlocks.end())
        {
            *found = residentBlocks.back();
            residentBlocks.pop_back();
        }
    }
    return block;
}

//==================================================================================================
juce::int64 TrackStream::getPositionToLoad() const noexcept
{
    const auto requested = requestedPosition.load();
    // A request not yet applied takes precedence over what the player published, so loading
    // follows where playback is about to go.
    return requested != noRequest ? requested : publishedPosition.load();
}

void TrackStream::requestPosition(juce::int64 frame) noexcept
{
    requestedPosition.store(frame);
    // Also published, so readers of the position see the target before the player applies it.
    publishedPosition.store(frame);
}

bool TrackStream::applyRequestedPosition() noexcept
{
    // The exchange consumes the request, so it is applied only once.
    const auto requested = requestedPosition.exchange(noRequest);
    if (requested == noRequest)
        return false;
    setNextReadPosition(requested);
    return true;
}

void TrackStream::restartAt(juce::int64 frame) noexcept
{
    // Unlike applyRequestedPosition, this also drops the resampler's buffered input and filter
    // history, so frames from before the move are not heard first.
    resampler.reset();
    requestedPosition.store(noRequest);
    setNextReadPosition(frame);
}

void TrackStream::setNextReadPosition(juce::int64 frame) noexcept
{
    // With runs, the move is only recorded here and resolved into a run at the next render.
    if (runSet != nullptr)
        runSet->move(frame);
    readPosition = frame;
    publishedPosition.store(frame);
    playedPosition.store(frame);
}

int TrackStream::render(juce::AudioBuffer<float>& buffer, int startSample, int numSamples,
                        BlockDecoder* decoder, bool mayAllocate)
{
    if (runSet != nullptr)
    {
        // The run set keeps its own place, so readPosition is taken back from it after rendering.
        const auto missing = runSet->render(buffer, startSample, numSamples, readPosition, decoder);
        readPosition = runSet->publishPosition();
        publishedPosition.store(readPosition);
        playedPosition.store(readPosition);
        return missing;
    }
    if (mayAllocate)
        resampler.ensureCapacityFor(numSamples);

    const auto numChannels = juce::jmin(2, buffer.getNumChannels());
    float* dest[2] = {numChannels > 0 ? buffer.getWritePointer(0, startSample) : nullptr,
                      numChannels > 1 ? buffer.getWritePointer(1, startSample) : nullptr};

    int missing = 0;
    resampler.process(dest, numChannels, numSamples,
                      [this, decoder, &missing](float* left, float* right, int count)
                      {
                          // Each pull copies from readPosition and advances it, as process
                          // requires of its callback.
                          missing += copyFrames(readPosition, count, left, right, decoder);
                          readPosition += count;
                      });
    publishedPosition.store(readPosition);
    playedPosition.store(readPosition);
    return missing;
}

int TrackStream::copyFrames(juce::int64 start, int count, float* left, float* right,
                            BlockDecoder* decoder) noexcept
{
    int missing = 0;
    while (count > 0)
    {
        if (start < 0 || start >= totalLength)
        {
            // Before the file or past its end: silence, as the reader gives.
            const auto silent = start < 0 ? (int)juce::jmin((juce::int64)count, -start) : count;
            std::memset(left, 0, sizeof(float) * (size_t)silent);
            std::memset(right, 0, sizeof(float) * (size_t)silent);
            left += silent;
            right += silent;
            start += silent;
            count -= silent;
            continue;
        }

        const auto blockIndex = (int)(start >> blockShift);
        // The mask here and the shift above agree only while blockFrames equals 1 << blockShift.
        const auto offset = (int)(start & (blockFrames - 1));
        // n stops at the end of the block or the end of the file, whichever comes first.
        const auto n =
            (int)juce::jmin((juce::int64)juce::jmin(count, blockFrames - offset), totalLength - start);

        auto* block = table[(size_t)blockIndex].load(std::memory_order_acquire);
        if (block == nullptr && decoder != nullptr)
        {
            decoder->decodeNow(*this, blockIndex);
            block = table[(size_t)blockIndex].load(std::memory_order_acquire);
        }

        if (block != nullptr)
        {
            std::memcpy(left, block->samples[0] + offset, sizeof(float) * (size_t)n);
            std::memcpy(right, block->samples[1] + offset, sizeof(float) * (size_t)n);
        }
        else
        {
            std::memset(left, 0, sizeof(float) * (size_t)n);
            std::memset(right, 0, sizeof(float) * (size_t)n);
            // Only frames inside the file that had no block count as missing; silence outside the
            // file does not.
            missing += n;
        }

        left += n;
        right += n;
        start += n;
        count -= n;
    }
    return missing;
}

//==================================================================================================
void TrackStream::RunInput::readFrames(juce::int64 start, int count, float* left, float* right)
{
    std::memset(left, 0, sizeof(float) * (size_t)count);
    std::memset(right, 0, sizeof(float) * (size_t)count);
    // Only the part inside the file is read; the rest stays zeroed, as in copyFrames.
    const auto from = juce::jmax(start, (juce::int64)0);
    const auto to = juce::jmin(start + count, stream.totalLength);
    if (to <= from)
        return;
    // Read as the file's blocks are: a mono file copied to the right, further channels ignored.
    float* channels[2] = {left + (from - start), right + (from - start)};
    juce::AudioBuffer<float> view(channels, 2, (int)(to - from));
    stream.reader->read(&view, 0, (int)(to - from), from, true, true);
    stream.nonFinite.silence(from, (int)(to - from), channels[0], channels[1]);
}

TrackStream::Block* TrackStream::produceToward(ResampledRun& run, int blockIndex, Block* storage)
{
    // A block behind what the run has produced that is no longer resident cannot be reached by
    // producing forward, so the run is rewound first.
    if (blockIndex < run.getProducedBlocks() && !run.isResident(blockIndex))
        run.rewind();
    return run.produceNext(runInput, storage);
}
