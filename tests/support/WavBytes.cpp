/*
 * Builds and reads WAV bytes by hand: samples become little-endian byte blocks, writeWav wraps
 * them in a RIFF file with a 16-byte fmt chunk, and reading walks the chunks to the data chunk.
 */
#include "support/WavBytes.h"

#include <cstring>

namespace fixtures
{
namespace
{
void appendLittleEndian(juce::MemoryOutputStream& out, juce::uint32 value, int bytes)
{
    // Lowest byte first; a negative int keeps its two's-complement bits, so -1 at 16 bits becomes
    // ff ff.
    for (int i = 0; i < bytes; ++i)
        out.writeByte((char)((value >> (8 * i)) & 0xff));
}
} // namespace

juce::MemoryBlock integerSamples(const std::vector<int>& interleaved, int bitsPerSample)
{
    juce::MemoryOutputStream out;
    for (const auto sample : interleaved)
        appendLittleEndian(out, (juce::uint32)sample, bitsPerSample / 8);
    return out.getMemoryBlock();
}

juce::MemoryBlock floatSamples(const std::vector<float>& interleaved)
{
    juce::MemoryOutputStream out;
    for (const auto sample : interleaved)
    {
        juce::uint32 bits = 0;
        std::memcpy(&bits, &sample, sizeof(bits));
        appendLittleEndian(out, bits, 4);
    }
    return out.getMemoryBlock();
}

bool writeWav(const juce::File& file, int numChannels, int sampleRate, int bitsPerSample,
              const juce::MemoryBlock& sampleBytes)
{
    const auto frameBytes = (juce::uint32)(numChannels * bitsPerSample / 8);
    juce::MemoryOutputStream out;
    out.write("RIFF", 4);
    // The RIFF size counts all that follows it: "WAVE", the fmt chunk's header and body (8 + 16),
    // the data chunk's header and the samples.
    out.writeInt((int)(4 + 8 + 16 + 8 + sampleBytes.getSize()));
    out.write("WAVEfmt ", 8);
    out.writeInt(16);
    // Format code 3 is IEEE float, 1 is integer PCM; only 32-bit samples are written as float.
    out.writeShort(bitsPerSample == 32 ? 3 : 1);
    out.writeShort((short)numChannels);
    out.writeInt(sampleRate);
    out.writeInt((int)(frameBytes * (juce::uint32)sampleRate));
    out.writeShort((short)frameBytes);
    out.writeShort((short)bitsPerSample);
    out.write("data", 4);
    out.writeInt((int)sampleBytes.getSize());
    out << sampleBytes;
    return file.replaceWithData(out.getData(), out.getDataSize());
}

juce::MemoryBlock wavSampleBytes(const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes) || bytes.getSize() < 12)
        return {};
    const auto* data = static_cast<const char*>(bytes.getData());
    // Chunks start after the 12-byte RIFF header, each with a 4-byte id and a 4-byte little-endian
    // size.
    for (size_t at = 12; at + 8 <= bytes.getSize();)
    {
        const auto size = (size_t)juce::ByteOrder::littleEndianInt(data + at + 4);
        if (std::memcmp(data + at, "data", 4) == 0)
            return juce::MemoryBlock(data + at + 8, juce::jmin(size, bytes.getSize() - at - 8));
        // Odd-sized chunks carry a pad byte: a 3-byte chunk moves the scan on by 8 + 3 + 1 = 12.
        at += 8 + size + (size & 1);
    }
    return {};
}

std::vector<float> wavFloatSamples(const juce::File& file)
{
    const auto bytes = wavSampleBytes(file);
    // Trailing bytes short of a whole float are dropped.
    std::vector<float> samples(bytes.getSize() / sizeof(float));
    std::memcpy(samples.data(), bytes.getData(), samples.size() * sizeof(float));
    return samples;
}
} // namespace fixtures
