#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// A fixed-ratio stereo sample-rate converter that pulls its input from a callback.
//
// It computes exactly what JUCE's ResamplingAudioSource computes for the same input (linear
// interpolation between neighbouring input frames, with JUCE's second-order low-pass filter applied
// to the input when converting down and to the output when converting up), so that a track renders
// bit for bit as it did through that class. Unlike that class it takes no lock and, in a real-time
// run, never allocates: its input ring is allocated up front, and a call that would need more room
// than the ring has is split into several smaller ones (which only changes how far ahead it reads).
//
// Like JUCE's class it keeps a few input frames buffered beyond what it has put out; moving the
// input position (a jump) does not drop them, so they are heard first.
//
// Threads: one thread at a time (the one that plays the stream). Construction and
// ensureCapacityFor allocate.
class StreamResampler
{
public:
    // ratio: input frames per output frame (clamped at 0 like JUCE's). capacityFrames: input ring.
    StreamResampler(double ratio, int capacityFrames);

    double getRatio() const noexcept { return ratio; }

    // How far behind the input position the next output frame lies, in input frames: the frames
    // read into the ring and not yet passed, less the way into the first of them.
    double getBufferedInputFrames() const noexcept { return (double)sampsInBuffer - subSampleOffset; }
    // Forgets buffered input and filter history, as a freshly prepared JUCE resampler.
    void reset() noexcept;

    // The most output frames one call can produce without splitting.
    int getMaxFramesPerCall() const noexcept;
    // Grows the ring so that numOutputFrames fit in one call (allocates; not for real-time runs).
    void ensureCapacityFor(int numOutputFrames);

    // Produces numOutputFrames frames into dest[0..numDestChannels) (at most 2 are written). pull(left,
    // right, count) must fill count input frames from the stream's read position and advance it.
    template <typename Pull>
    void process(float* const* dest, int numDestChannels, int numOutputFrames, Pull&& pull) noexcept
    {
        const int maxPerCall = getMaxFramesPerCall();
        std::array<float*, 2> chunkDest{numDestChannels > 0 ? dest[0] : nullptr,
                                        numDestChannels > 1 ? dest[1] : nullptr};
        do
        {
            const int count = juce::jmin(numOutputFrames, maxPerCall);
            processChunk(chunkDest.data(), juce::jmin(2, numDestChannels), count, pull);
            for (auto& channel : chunkDest)
                if (channel != nullptr)
                    channel += count;
            numOutputFrames -= count;
        } while (numOutputFrames > 0);
    }

private:
    struct FilterState
    {
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    };

    template <typename Pull>
    void processChunk(float* const* dest, int channelsToProcess, int numSamples, Pull& pull) noexcept
    {
        const int sampsNeeded = juce::roundToInt(numSamples * ratio) + 3;
        const int bufferSize = capacity;

        bufferPos %= bufferSize;
        int endOfBufferPos = bufferPos + sampsInBuffer;

        while (sampsNeeded > sampsInBuffer)
        {
            endOfBufferPos %= bufferSize;
            const int numToDo = juce::jmin(sampsNeeded - sampsInBuffer, bufferSize - endOfBufferPos);
            pull(ring[0] + endOfBufferPos, ring[1] + endOfBufferPos, numToDo);

            if (ratio > 1.0001)
                for (int i = channelsToProcess; --i >= 0;)
                    applyFilter(ring[(size_t)i] + endOfBufferPos, numToDo, filterStates[(size_t)i]);

            sampsInBuffer += numToDo;
            endOfBufferPos += numToDo;
        }

        std::array<float*, 2> out{};
        for (int channel = 0; channel < channelsToProcess; ++channel)
            out[(size_t)channel] = dest[channel];

        int nextPos = (bufferPos + 1) % bufferSize;
        for (int m = numSamples; --m >= 0;)
        {
            const float alpha = (float)subSampleOffset;
            for (int channel = 0; channel < channelsToProcess; ++channel)
            {
                const float* src = ring[(size_t)channel];
                *out[(size_t)channel]++ = src[bufferPos] + alpha * (src[nextPos] - src[bufferPos]);
            }

            subSampleOffset += ratio;
            while (subSampleOffset >= 1.0)
            {
                if (++bufferPos >= bufferSize)
                    bufferPos = 0;
                --sampsInBuffer;
                nextPos = (bufferPos + 1) % bufferSize;
                subSampleOffset -= 1.0;
            }
        }

        if (ratio < 0.9999)
        {
            for (int i = channelsToProcess; --i >= 0;)
                applyFilter(dest[i], numSamples, filterStates[(size_t)i]);
        }
        else if (ratio <= 1.0001 && numSamples > 0)
        {
            // Keeps the idle filter primed with the last output, as JUCE does.
            for (int i = channelsToProcess; --i >= 0;)
            {
                const float* endOfOutput = dest[i] + numSamples - 1;
                auto& fs = filterStates[(size_t)i];
                if (numSamples > 1)
                {
                    fs.y2 = fs.x2 = *(endOfOutput - 1);
                }
                else
                {
                    fs.y2 = fs.y1;
                    fs.x2 = fs.x1;
                }
                fs.y1 = fs.x1 = *endOfOutput;
            }
        }
    }

    void createLowPass(double frequencyRatio) noexcept;
    void applyFilter(float* samples, int num, FilterState& fs) const noexcept;

    const double ratio;
    int capacity;
    juce::HeapBlock<float> storage;
    std::array<float*, 2> ring{};
    int bufferPos = 0;
    int sampsInBuffer = 0;
    double subSampleOffset = 0.0;
    double coefficients[6] = {};
    std::array<FilterState, 2> filterStates{};
};
