#include "streaming/StreamResampler.h"

#include <cmath>

namespace
{
// What a call of n output frames needs beyond round(n * ratio): JUCE's three frames of
// interpolation reach plus its margin of eight before it would grow its buffer.
constexpr int framesBeyondNeed = 3 + 8;
} // namespace

StreamResampler::StreamResampler(double samplesInPerOutputSample, int capacityFrames)
    : ratio(juce::jmax(0.0, samplesInPerOutputSample))
    , capacity(juce::jmax(capacityFrames, 64))
{
    storage.calloc((size_t)capacity * 2);
    ring = {storage.get(), storage.get() + capacity};
    createLowPass(ratio);
    reset();
}

void StreamResampler::reset() noexcept
{
    juce::FloatVectorOperations::clear(storage.get(), capacity * 2);
    bufferPos = 0;
    sampsInBuffer = 0;
    subSampleOffset = 0.0;
    filterStates = {};
}

int StreamResampler::getMaxFramesPerCall() const noexcept
{
    // round(n * ratio) <= n * ratio + 0.5, so this n always leaves JUCE's margin free.
    const auto room = (double)(capacity - framesBeyondNeed - 1);
    if (ratio <= 0.0)
        return std::numeric_limits<int>::max() / 2;
    return juce::jmax(1, (int)std::floor(room / ratio));
}

void StreamResampler::ensureCapacityFor(int numOutputFrames)
{
    const int needed = juce::roundToInt(numOutputFrames * ratio) + framesBeyondNeed + 1;
    if (needed <= capacity && numOutputFrames <= getMaxFramesPerCall())
        return;

    // The buffered frames move to the start of the new ring, in order, so nothing is lost or
    // reordered (JUCE's own resize keeps the old layout and so scrambles a ring that had wrapped).
    const int newCapacity = juce::jmax(needed + 32, (int)std::ceil(numOutputFrames * ratio) + 64);
    juce::HeapBlock<float> grown;
    grown.calloc((size_t)newCapacity * 2);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < sampsInBuffer; ++i)
            grown[(size_t)(channel * newCapacity + i)] = ring[(size_t)channel][(bufferPos + i) % capacity];

    storage.swapWith(grown);
    capacity = newCapacity;
    ring = {storage.get(), storage.get() + capacity};
    bufferPos = 0;
}

void StreamResampler::createLowPass(double frequencyRatio) noexcept
{
    const double proportionalRate = (frequencyRatio > 1.0) ? 0.5 / frequencyRatio : 0.5 * frequencyRatio;

    const double n = 1.0 / std::tan(juce::MathConstants<double>::pi * juce::jmax(0.001, proportionalRate));
    const double nSquared = n * n;
    const double c1 = 1.0 / (1.0 + juce::MathConstants<double>::sqrt2 * n + nSquared);

    // JUCE divides every coefficient by the fourth, which is 1.
    coefficients[0] = c1;
    coefficients[1] = c1 * 2.0f;
    coefficients[2] = c1;
    coefficients[3] = 1.0;
    coefficients[4] = c1 * 2.0 * (1.0 - nSquared);
    coefficients[5] = c1 * (1.0 - juce::MathConstants<double>::sqrt2 * n + nSquared);
}

void StreamResampler::applyFilter(float* samples, int num, FilterState& fs) const noexcept
{
    while (--num >= 0)
    {
        const double in = *samples;

        double out = coefficients[0] * in + coefficients[1] * fs.x1 + coefficients[2] * fs.x2 -
                     coefficients[4] * fs.y1 - coefficients[5] * fs.y2;

#if JUCE_INTEL
        if (!(out < -1.0e-8 || out > 1.0e-8))
            out = 0;
#endif

        fs.x2 = fs.x1;
        fs.x1 = in;
        fs.y2 = fs.y1;
        fs.y1 = out;

        *samples++ = (float)out;
    }
}
