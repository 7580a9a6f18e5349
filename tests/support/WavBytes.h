#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// WAV files byte by byte, so that a test knows every sample it wrote (the framework's writer
// converts floats on the way) and can read back exactly what a program wrote.
namespace fixtures
{
// Interleaved samples as the file stores them, little-endian: integers of 16 or 24 bits, or floats.
juce::MemoryBlock integerSamples(const std::vector<int>& interleaved, int bitsPerSample);
juce::MemoryBlock floatSamples(const std::vector<float>& interleaved);

// A plain WAV file around the sample bytes: PCM for 16 and 24 bits, IEEE float for 32.
bool writeWav(const juce::File& file, int numChannels, int sampleRate, int bitsPerSample,
              const juce::MemoryBlock& sampleBytes);

// The bytes of a WAV file's data chunk; empty when it has none.
juce::MemoryBlock wavSampleBytes(const juce::File& file);
// A 32-bit float WAV file's samples, interleaved.
std::vector<float> wavFloatSamples(const juce::File& file);
} // namespace fixtures
