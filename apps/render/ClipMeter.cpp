/*
 * Counts the samples beyond full scale in every block passed to measure, across all channels, and
 * keeps the largest magnitude seen. The totals only grow, so warning describes everything measured
 * so far and suggests a gain that would keep that peak below full scale.
 */
#include "render/ClipMeter.h"

void ClipMeter::measure(const juce::AudioBuffer<float>& buffer, int numSamples)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        const auto* samples = buffer.getReadPointer(channel);
        // Channels entirely within [-1, 1] are skipped whole; only a channel with some sample out
        // of range is scanned sample by sample.
        const auto range = juce::FloatVectorOperations::findMinAndMax(samples, numSamples);
        if (range.getStart() >= -1.0f && range.getEnd() <= 1.0f)
            continue;
        for (int i = 0; i < numSamples; ++i)
            if (std::abs(samples[i]) > 1.0f)
            {
                ++clipped;
                peak = juce::jmax(peak, std::abs(samples[i]));
            }
    }
}

juce::String ClipMeter::warning(double gainDb) const
{
    if (clipped == 0)
        return {};
    // For example, a peak of 1.5 is +3.5 dBFS; with gainDb 0 this gives floor(-35.2) / 10 = -3.6
    // dB.
    const auto peakDb = juce::Decibels::gainToDecibels(peak);
    // Rounded down to a tenth of a decibel, so that the suggestion keeps the peak below full scale.
    const auto suggested = std::floor((gainDb - peakDb) * 10.0) / 10.0;
    return juce::String(clipped) + " samples clipped (peak +" + juce::String(peakDb, 1) +
           " dBFS): lower --gain to " + juce::String(suggested, 1) + " dB or less";
}
