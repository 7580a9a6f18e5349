#include "common/PcmSampleWriter.h"

#include <cmath>

PcmSampleWriter::PcmSampleWriter(juce::AudioFormatWriter& fileWriter, int blockSize)
    : writer(fileWriter)
    , bits(fileWriter.getBitsPerSample())
    , maxBlockSize(juce::jmax(1, blockSize))
{
    if (writer.isFloatingPoint())
        return;
    integers.resize((size_t)writer.getNumChannels(), std::vector<int>((size_t)maxBlockSize));
    for (auto& channel : integers)
        channels.push_back(channel.data());
    channels.push_back(nullptr); // the writer's list of channels ends with a null
}

int PcmSampleWriter::toInteger(float sample, int bitsPerSample) noexcept
{
    if (std::isnan(sample))
        return 0;
    const auto full = std::ldexp(1.0, bitsPerSample - 1);
    // Scaling by a power of two is exact, so a sample that was an integer stays that integer.
    const auto scaled = juce::jlimit(-full, full - 1.0, std::nearbyint((double)sample * full));
    return (int)(juce::int64)scaled;
}

bool PcmSampleWriter::write(const juce::AudioBuffer<float>& block, int numFrames)
{
    if (writer.isFloatingPoint())
        return writer.writeFromAudioSampleBuffer(block, 0, numFrames);

    jassert(block.getNumChannels() >= (int)integers.size());
    // The writer keeps the top `bits` of each 32-bit integer.
    const auto step = (juce::int64)1 << (32 - bits);
    for (int start = 0; start < numFrames; start += maxBlockSize)
    {
        const auto count = juce::jmin(maxBlockSize, numFrames - start);
        for (size_t channel = 0; channel < integers.size(); ++channel)
        {
            const auto* source = block.getReadPointer((int)channel, start);
            auto* dest = integers[channel].data();
            for (int i = 0; i < count; ++i)
                dest[i] = (int)(toInteger(source[i], bits) * step);
        }
        if (!writer.write(channels.data(), count))
            return false;
    }
    return true;
}
