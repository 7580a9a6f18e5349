#include "streaming/TrackStream.h"

#include "media/AudioFileGuard.h"

#include <cstring>

namespace
{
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
        if (auto* current = stream.getCurrentRun();
            run == nullptr && current != nullptr && current->getAnchor() == anchor)
            run = current;
        if (run == nullptr)
            run = stream.addRun(anchor);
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
        while (!run.isResident(blockIndex) && blockIndex < run.getNumBlocks())
        {
            const auto before = run.getProducedBlocks();
            const bool startsOver = blockIndex < before;
            delete stream.produceToward(run, blockIndex, new TrackStream::Block);
            if (!startsOver && run.getProducedBlocks() == before)
                return;
        }
    }
};

int blocksFor(juce::int64 frames)
{
    return (int)((frames + TrackStream::blockFrames - 1) >> TrackStream::blockShift);
}

double ratioFor(const juce::AudioFormatReader& reader, float outputSampleRate)
{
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
                                               ResamplingQuality quality)
{
    // Before the host has told us its rate there is nothing to convert to.
    if (outputSampleRate <= 0.0f)
        return nullptr;

    auto reader = AudioFileGuard::createCheckedReader(formats, juce::File(path));
    if (reader == nullptr || reader->sampleRate <= 0.0 || reader->lengthInSamples < 0)
        return nullptr;

    return std::unique_ptr<TrackStream>(
        new TrackStream(std::move(reader), entryId, outputSampleRate, juce::jmax(1, maxBlockSize), quality));
}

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
    , runsMode(resamplingQuality != ResamplingQuality::standard && fileSampleRate != outputRate)
    , resampler(ratioFor(*reader, outputRate),
                juce::roundToInt(maxBlockSize * ratioFor(*reader, outputRate)) + 64)
{
    residentBlocks.reserve(64);
}

TrackStream::~TrackStream()
{
    for (int i = 0; i < numBlocks; ++i)
        delete table[(size_t)i].load();
    for (auto& run : runs)
        delete run.load();
}

bool TrackStream::matches(float outputRate, ResamplingQuality wantedQuality) const noexcept
{
    return outputSampleRate == outputRate && (quality == wantedQuality || fileSampleRate == outputSampleRate);
}

//==================================================================================================
bool TrackStream::isResident(int blockIndex) const noexcept
{
    return juce::isPositiveAndBelow(blockIndex, numBlocks) && table[(size_t)blockIndex].load() != nullptr;
}

void TrackStream::decodeInto(int blockIndex, Block* storage)
{
    std::unique_ptr<Block> block(storage);
    if (!juce::isPositiveAndBelow(blockIndex, numBlocks) || isResident(blockIndex))
        return;

    const auto start = (juce::int64)blockIndex << blockShift;
    const auto count = (int)juce::jmin((juce::int64)blockFrames, totalLength - start);
    float* channels[2] = {block->samples[0], block->samples[1]};
    juce::AudioBuffer<float> view(channels, 2, blockFrames);
    // Decoded exactly as the JUCE reader source reads: both channels requested, a mono file copied
    // to the right, further channels ignored; the part of the last block beyond the file is silence.
    view.clear();
    reader->read(&view, 0, count, start, true, true);

    table[(size_t)blockIndex].store(block.release(), std::memory_order_release);
    residentBlocks.push_back(blockIndex);
}

TrackStream::Block* TrackStream::evict(int blockIndex) noexcept
{
    if (!juce::isPositiveAndBelow(blockIndex, numBlocks))
        return nullptr;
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
    return requested != noRequest ? requested : publishedPosition.load();
}

void TrackStream::requestPosition(juce::int64 frame) noexcept
{
    requestedPosition.store(frame);
    publishedPosition.store(frame);
}

bool TrackStream::applyRequestedPosition() noexcept
{
    const auto requested = requestedPosition.exchange(noRequest);
    if (requested == noRequest)
        return false;
    setNextReadPosition(requested);
    return true;
}

void TrackStream::restartAt(juce::int64 frame) noexcept
{
    resampler.reset();
    requestedPosition.store(noRequest);
    setNextReadPosition(frame);
}

void TrackStream::setNextReadPosition(juce::int64 frame) noexcept
{
    if (runsMode)
        pendingMove = frame;
    readPosition = frame;
    publishedPosition.store(frame);
    playedPosition.store(frame);
}

int TrackStream::render(juce::AudioBuffer<float>& buffer, int startSample, int numSamples,
                        BlockDecoder* decoder, bool mayAllocate)
{
    if (runsMode)
        return renderRuns(buffer, startSample, numSamples, decoder);
    if (mayAllocate)
        resampler.ensureCapacityFor(numSamples);

    const auto numChannels = juce::jmin(2, buffer.getNumChannels());
    float* dest[2] = {numChannels > 0 ? buffer.getWritePointer(0, startSample) : nullptr,
                      numChannels > 1 ? buffer.getWritePointer(1, startSample) : nullptr};

    int missing = 0;
    resampler.process(dest, numChannels, numSamples,
                      [this, decoder, &missing](float* left, float* right, int count)
                      {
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
        const auto offset = (int)(start & (blockFrames - 1));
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
    const auto from = juce::jmax(start, (juce::int64)0);
    const auto to = juce::jmin(start + count, stream.totalLength);
    if (to <= from)
        return;
    // Read as the file's blocks are: a mono file copied to the right, further channels ignored.
    float* channels[2] = {left + (from - start), right + (from - start)};
    juce::AudioBuffer<float> view(channels, 2, (int)(to - from));
    stream.reader->read(&view, 0, (int)(to - from), from, true, true);
}

ResampledRun* TrackStream::addRun(juce::int64 anchor)
{
    for (auto& slot : runs)
        if (slot.load() == nullptr)
        {
            auto* run = new ResampledRun(anchor, totalLength, juce::roundToInt(fileSampleRate),
                                         juce::roundToInt(outputSampleRate), quality);
            slot.store(run, std::memory_order_release);
            return run;
        }
    return nullptr;
}

bool TrackStream::unregisterRun(ResampledRun* run) noexcept
{
    for (auto& slot : runs)
    {
        if (slot.load() != run)
            continue;
        // The player names the run it adopts before it checks that the run is registered; we
        // unregister before we check its name. One of the two sees the other.
        slot.store(nullptr);
        if (currentRun.load() == run)
        {
            slot.store(run);
            return false;
        }
        return true;
    }
    return false;
}

TrackStream::Block* TrackStream::produceToward(ResampledRun& run, int blockIndex, Block* storage)
{
    if (blockIndex < run.getProducedBlocks() && !run.isResident(blockIndex))
        run.rewind();
    return run.produceNext(runInput, storage);
}

ResampledRun* TrackStream::findSpareRunAt(juce::int64 anchor) const noexcept
{
    const auto* current = currentRun.load();
    ResampledRun* best = nullptr;
    for (const auto& slot : runs)
    {
        auto* run = slot.load();
        if (run != nullptr && run != current && run->getAnchor() == anchor &&
            (best == nullptr || run->getProducedBlocks() < best->getProducedBlocks()))
            best = run;
    }
    return best;
}

ResampledRun* TrackStream::findRunServing(juce::int64 frame) const noexcept
{
    const auto serves = [frame](const ResampledRun* run)
    {
        if (run == nullptr || run->getAnchor() > frame)
            return false;
        const auto block = (int)(run->outputFrameFor(frame) >> blockShift);
        const auto made = run->getProducedBlocks();
        return block >= run->getNumBlocks() || run->isResident(block) || (block >= made && block <= made + 1);
    };

    // The run the player is on is extended wherever it plays (made again from its anchor if it
    // must), so that the loader never reads ahead on another run than the one being heard.
    auto* current = currentRun.load();
    for (const auto& slot : runs)
        if (current != nullptr && slot.load() == current && current->getAnchor() <= frame)
            return current;
    // The run the player would move to now, so that the loader reads ahead on the one it plays.
    juce::int64 output = 0;
    if (auto* playable = findPlayableRun(frame, output))
        return playable;
    for (const auto& slot : runs)
        if (auto* run = slot.load(); serves(run))
            return run;
    return nullptr;
}

bool TrackStream::adoptRun(ResampledRun* run) noexcept
{
    currentRun.store(run);
    if (run == nullptr)
        return true;
    for (const auto& slot : runs)
        if (slot.load() == run)
            return true;
    currentRun.store(nullptr);
    return false;
}

//==================================================================================================
ResampledRun* TrackStream::findPlayableRun(juce::int64 frame, juce::int64& outputFrame) const noexcept
{
    if (frame < 0 || frame >= totalLength)
        return nullptr;

    const auto* current = currentRun.load();
    ResampledRun* best = nullptr;
    int bestRank = 0;
    for (const auto& slot : runs)
    {
        auto* run = slot.load(std::memory_order_acquire);
        if (run == nullptr || run->getAnchor() > frame)
            continue;
        const auto output = run->outputFrameFor(frame);
        if (!run->isResident((int)(output >> blockShift)))
            continue;
        // A run anchored right there starts exactly on the frame; one that is not played yet has
        // its start made, where the current one may have dropped it. Elsewhere the current run is
        // the one the loader reads ahead on.
        const int rank = run->getAnchor() == frame ? (run != current ? 4 : 3) : (run == current ? 2 : 1);
        if (rank > bestRank)
        {
            best = run;
            bestRank = rank;
            outputFrame = output;
        }
    }
    return best;
}

void TrackStream::switchRunAt(juce::int64 frame, BlockDecoder* decoder) noexcept
{
    // A move to where the player already is changes nothing, as with the Standard resampler.
    if (playRun != nullptr && frame == playRun->fileFrameAt(playOutput))
        return;

    ResampledRun* run = nullptr;
    juce::int64 output = 0;
    if (decoder != nullptr)
        run = frame >= 0 && frame < totalLength ? decoder->startRunNow(*this, frame) : nullptr;
    else if ((run = findPlayableRun(frame, output)) != nullptr && !adoptRun(run))
        run = nullptr;

    if (run == nullptr)
        adoptRun(nullptr);
    playRun = run;
    playAnchor = run != nullptr ? run->getAnchor() : frame;
    playOutput = output;
}

void TrackStream::publishRunPosition() noexcept
{
    readPosition = playRun != nullptr ? playRun->fileFrameAt(playOutput)
                                      : playAnchor + (juce::int64)((double)playOutput * resampler.getRatio());
    currentRunOutput.store(playOutput);
    publishedPosition.store(readPosition);
    playedPosition.store(readPosition);
}

int TrackStream::renderRuns(juce::AudioBuffer<float>& buffer, int startSample, int numSamples,
                            BlockDecoder* decoder)
{
    if (pendingMove != noRequest)
    {
        const auto frame = pendingMove;
        pendingMove = noRequest;
        switchRunAt(frame, decoder);
    }
    else if (juce::int64 output = 0; playRun == nullptr && decoder == nullptr)
    {
        // Waiting for the loader to make a run where the player is by now.
        if (auto* run = findPlayableRun(readPosition, output); run != nullptr && adoptRun(run))
        {
            playRun = run;
            playAnchor = run->getAnchor();
            playOutput = output;
        }
    }

    const auto numChannels = juce::jmin(2, buffer.getNumChannels());
    int missing = 0;
    for (int done = 0; done < numSamples;)
    {
        const auto blockIndex = (int)(playOutput >> blockShift);
        const auto offset = (int)(playOutput & (blockFrames - 1));
        const auto n = juce::jmin(numSamples - done, blockFrames - offset);

        const AudioBlock* block = nullptr;
        bool beyondEnd = false;
        if (playRun != nullptr)
        {
            beyondEnd = blockIndex >= playRun->getNumBlocks();
            block = playRun->getBlock(blockIndex);
            if (block == nullptr && !beyondEnd && decoder != nullptr)
            {
                decoder->produceNow(*this, *playRun, blockIndex);
                block = playRun->getBlock(blockIndex);
            }
        }
        else
        {
            beyondEnd = readPosition >= totalLength;
        }

        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto* dest = buffer.getWritePointer(channel, startSample + done);
            if (block != nullptr)
                std::memcpy(dest, block->samples[channel] + offset, sizeof(float) * (size_t)n);
            else
                std::memset(dest, 0, sizeof(float) * (size_t)n);
        }
        if (block == nullptr && !beyondEnd)
            missing += n;

        playOutput += n;
        done += n;
    }
    publishRunPosition();
    return missing;
}
