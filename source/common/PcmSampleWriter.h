#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

// Hands float blocks to a file writer so that integer samples survive a round trip: a sample the
// reader gave as n / 2^(bits-1) is written back as n. The framework's own float path scales by
// 2^31 - 1 and then drops the low bits, which lowers about a third of the positive samples by one
// step. Floating-point writers take the floats as they are.
//
// Threads: the writing thread only (it converts into buffers of its own).
class PcmSampleWriter
{
public:
    // The writer stays the caller's. Blocks have at least the writer's channels; they are converted
    // blockSize frames at a time.
    PcmSampleWriter(juce::AudioFormatWriter& writer, int blockSize);

    // The integer at `bits` nearest to sample * 2^(bits-1), held within the integer range; NaN is 0.
    static int toInteger(float sample, int bits) noexcept;

    // Writes the block's first numFrames frames; false when the writer failed.
    bool write(const juce::AudioBuffer<float>& block, int numFrames);

private:
    juce::AudioFormatWriter& writer;
    const int bits;
    const int maxBlockSize;
    // The block as integers at the top of 32 bits, where the writer takes its bits from.
    std::vector<std::vector<int>> integers;
    std::vector<const int*> channels;
};
