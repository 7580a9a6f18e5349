#include "streaming/RunSet.h"

#include <cstring>

RunSet::RunSet(TrackStream& owner, juce::int64 fileLength, float fileRate, float outputRate,
               ResamplingQuality resamplingQuality, double resamplingRatio) noexcept
    : stream(owner)
    , totalLength(fileLength)
    , fileSampleRate(fileRate)
    , outputSampleRate(outputRate)
    , quality(resamplingQuality)
    , ratio(resamplingRatio)
{
}

RunSet::~RunSet()
{
    for (auto& run : runs)
        delete run.load();
}

//==================================================================================================
ResampledRun* RunSet::add(juce::int64 anchor)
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

bool RunSet::unregister(ResampledRun* run) noexcept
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

//==================================================================================================
ResampledRun* RunSet::findSpareAt(juce::int64 anchor) const noexcept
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

ResampledRun* RunSet::findServing(juce::int64 frame) const noexcept
{
    const auto serves = [frame](const ResampledRun* run)
    {
        if (run == nullptr || run->getAnchor() > frame)
            return false;
        const auto block = (int)(run->outputFrameFor(frame) >> AudioBlock::shift);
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
    if (auto* playable = findPlayable(frame, output))
        return playable;
    for (const auto& slot : runs)
        if (auto* run = slot.load(); serves(run))
            return run;
    return nullptr;
}

bool RunSet::adopt(ResampledRun* run) noexcept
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

ResampledRun* RunSet::findPlayable(juce::int64 frame, juce::int64& outputFrame) const noexcept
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
        if (!run->isResident((int)(output >> AudioBlock::shift)))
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

//==================================================================================================
void RunSet::switchAt(juce::int64 frame, Maker* maker) noexcept
{
    // A move to where the player already is changes nothing, as with the Standard resampler.
    if (playRun != nullptr && frame == playRun->fileFrameAt(playOutput))
        return;

    ResampledRun* run = nullptr;
    juce::int64 output = 0;
    if (maker != nullptr)
        run = frame >= 0 && frame < totalLength ? maker->startRunNow(stream, frame) : nullptr;
    else if ((run = findPlayable(frame, output)) != nullptr && !adopt(run))
        run = nullptr;

    if (run == nullptr)
        adopt(nullptr);
    playRun = run;
    playAnchor = run != nullptr ? run->getAnchor() : frame;
    playOutput = output;
}

juce::int64 RunSet::publishPosition() noexcept
{
    currentRunOutput.store(playOutput);
    return playRun != nullptr ? playRun->fileFrameAt(playOutput)
                              : playAnchor + (juce::int64)((double)playOutput * ratio);
}

int RunSet::render(juce::AudioBuffer<float>& buffer, int startSample, int numSamples,
                   juce::int64 readPosition, Maker* maker)
{
    if (pendingMove != noMove)
    {
        const auto frame = pendingMove;
        pendingMove = noMove;
        switchAt(frame, maker);
    }
    else if (juce::int64 output = 0; playRun == nullptr && maker == nullptr)
    {
        // Waiting for the loader to make a run where the player is by now.
        if (auto* run = findPlayable(readPosition, output); run != nullptr && adopt(run))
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
        const auto blockIndex = (int)(playOutput >> AudioBlock::shift);
        const auto offset = (int)(playOutput & (AudioBlock::frames - 1));
        const auto n = juce::jmin(numSamples - done, AudioBlock::frames - offset);

        const AudioBlock* block = nullptr;
        bool beyondEnd = false;
        if (playRun != nullptr)
        {
            beyondEnd = blockIndex >= playRun->getNumBlocks();
            block = playRun->getBlock(blockIndex);
            if (block == nullptr && !beyondEnd && maker != nullptr)
            {
                maker->produceNow(stream, *playRun, blockIndex);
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
    return missing;
}
