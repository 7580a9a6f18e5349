#include "support/SilentFlac.h"

#include <array>
#include <cmath>
#include <vector>

namespace fixtures
{
namespace
{
using Bytes = std::vector<juce::uint8>;

// Four times a common block: a quarter of the bytes for the same frames.
constexpr int blockFrames = 16384;

juce::uint8 crc8(const Bytes& bytes)
{
    juce::uint8 crc = 0;
    for (const auto byte : bytes)
    {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (juce::uint8)((crc & 0x80) != 0 ? (crc << 1) ^ 0x07 : crc << 1);
    }
    return crc;
}

juce::uint16 crc16(const Bytes& bytes)
{
    static const auto table = []
    {
        std::array<juce::uint16, 256> entries{};
        for (int i = 0; i < 256; ++i)
        {
            auto crc = (juce::uint16)(i << 8);
            for (int bit = 0; bit < 8; ++bit)
                crc = (juce::uint16)((crc & 0x8000) != 0 ? (crc << 1) ^ 0x8005 : crc << 1);
            entries[(size_t)i] = crc;
        }
        return entries;
    }();
    juce::uint16 crc = 0;
    for (const auto byte : bytes)
        crc = (juce::uint16)((crc << 8) ^ table[(size_t)((crc >> 8) ^ byte)]);
    return crc;
}

void putBigEndian(Bytes& bytes, juce::uint64 value, int numBytes)
{
    for (int i = numBytes - 1; i >= 0; --i)
        bytes.push_back((juce::uint8)(value >> (8 * i)));
}

// The frame number as FLAC codes it, in the manner of UTF-8.
void putFrameNumber(Bytes& bytes, juce::uint32 number)
{
    if (number < 0x80)
    {
        bytes.push_back((juce::uint8)number);
        return;
    }
    int continuation = number < 0x800 ? 1 : number < 0x10000 ? 2 : number < 0x200000 ? 3 : 4;
    const auto lead = (juce::uint8)(0xff00 >> (continuation + 1));
    bytes.push_back((juce::uint8)(lead | (number >> (6 * continuation))));
    while (continuation-- > 0)
        bytes.push_back((juce::uint8)(0x80 | ((number >> (6 * continuation)) & 0x3f)));
}

Bytes streamHeader(int numChannels)
{
    Bytes bytes{'f', 'L', 'a', 'C', 0x80, 0, 0, 34}; // the last metadata block: STREAMINFO, 34 bytes
    putBigEndian(bytes, blockFrames, 2);             // smallest and largest block
    putBigEndian(bytes, blockFrames, 2);
    putBigEndian(bytes, 0, 6); // frame sizes unknown
    // Rate, channels, bits per sample, and no total: readers count.
    putBigEndian(bytes,
                 ((juce::uint64)silentFlacRate << 44) | ((juce::uint64)(numChannels - 1) << 41) |
                     ((juce::uint64)(16 - 1) << 36),
                 8);
    bytes.insert(bytes.end(), 16, 0); // no MD5: decoders check none
    return bytes;
}

// One block: each channel a CONSTANT subframe of 0.
void appendFrame(Bytes& out, int numChannels, juce::uint32 number)
{
    // Fixed blocks; 16384 frames (code 14); 48 kHz (code 10); independent channels; 16 bits (code 4).
    Bytes frame{0xff, 0xf8, 0xea, (juce::uint8)(((numChannels - 1) << 4) | (4 << 1))};
    putFrameNumber(frame, number);
    frame.push_back(crc8(frame));
    for (int channel = 0; channel < numChannels; ++channel)
        frame.insert(frame.end(), {0x00, 0x00, 0x00});
    putBigEndian(frame, crc16(frame), 2);
    out.insert(out.end(), frame.begin(), frame.end());
}
} // namespace

juce::int64 silentFlacFrames(double seconds)
{
    const auto blocks = (juce::int64)std::ceil(seconds * silentFlacRate / blockFrames);
    return juce::jmax((juce::int64)1, blocks) * blockFrames;
}

bool writeSilentFlac(const juce::File& file, int numChannels, double seconds)
{
    if (numChannels < 1 || numChannels > 8)
        return false;
    const auto frames = silentFlacFrames(seconds);
    auto bytes = streamHeader(numChannels);
    for (juce::int64 i = 0; i < frames / blockFrames; ++i)
        appendFrame(bytes, numChannels, (juce::uint32)i);
    return file.replaceWithData(bytes.data(), bytes.size());
}
} // namespace fixtures
