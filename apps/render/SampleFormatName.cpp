/*
 * Finds the format of a WAV or AIFC file by reading only its header and chunk headers, never the
 * audio. read checks the form type at offset 8, walks the chunks in the file's byte order
 * (little-endian for WAVE, big-endian for AIFC), and hands the first fmt or COMM body to ofWavTag
 * or ofAifcCompression. Anything unreadable, unrecognised or not found yields nothing.
 */
#include "render/SampleFormatName.h"

#include <cstring>

namespace
{
// Bounds the chunk walk, so a file of many small chunks is not scanned to its end.
constexpr int maxChunks = 64;

// Builds the value from the last byte down: the bytes 01 02 give 0x0201.
juce::uint32 le(const juce::uint8* bytes, int count)
{
    juce::uint32 value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

juce::uint32 be32(const juce::uint8* bytes)
{
    return ((juce::uint32)bytes[0] << 24) | ((juce::uint32)bytes[1] << 16) | ((juce::uint32)bytes[2] << 8) |
           bytes[3];
}

bool readAt(juce::InputStream& stream, juce::int64 position, juce::uint8* into, int count)
{
    return stream.setPosition(position) && stream.read(into, count) == count;
}

std::optional<juce::String> fromWavFormatChunk(const juce::uint8* fmt, juce::uint32 size)
{
    auto tag = (int)le(fmt, 2);
    const auto bits = (int)le(fmt + 14, 2);
    // WAVE_FORMAT_EXTENSIBLE: the sub-format GUID starts with the tag it stands for.
    if (tag == 0xfffe && size >= 40)
        tag = (int)le(fmt + 24, 2);
    return SampleFormatName::ofWavTag(tag, bits);
}
} // namespace

std::optional<juce::String> SampleFormatName::ofWavTag(int tag, int bitsPerSample)
{
    switch (tag)
    {
        case 2:
            return juce::String("Microsoft ADPCM");
        case 3:
            // Floating point is named only at 64 bits; other widths return nothing, as the readers
            // decode them.
            if (bitsPerSample == 64)
                return juce::String("64-bit floating point");
            return std::nullopt;
        case 6:
            return juce::String("A-law");
        case 7:
            return juce::String::fromUTF8("\xc2\xb5-law");
        case 0x11:
            return juce::String("IMA ADPCM");
        default:
            return std::nullopt;
    }
}

std::optional<juce::String> SampleFormatName::ofAifcCompression(const juce::String& type)
{
    // Both spellings are accepted for these types; ima4 is matched in lower case only.
    if (type == "fl64" || type == "FL64")
        return juce::String("64-bit floating point");
    if (type == "alaw" || type == "ALAW")
        return juce::String("A-law");
    if (type == "ulaw" || type == "ULAW")
        return juce::String::fromUTF8("\xc2\xb5-law");
    if (type == "ima4")
        return juce::String("IMA ADPCM");
    return std::nullopt;
}

std::optional<juce::String> SampleFormatName::read(juce::InputStream& stream)
{
    juce::uint8 head[12] = {};
    if (!readAt(stream, 0, head, 12))
        return std::nullopt;
    // Only the form type is checked; the four bytes before the size field are not compared.
    const bool wav = std::memcmp(head + 8, "WAVE", 4) == 0;
    const bool aifc = std::memcmp(head + 8, "AIFC", 4) == 0;
    if (!wav && !aifc)
        return std::nullopt;

    const auto length = stream.getTotalLength();
    juce::int64 position = 12;
    // Stops when fewer than 8 bytes remain for a chunk header.
    for (int chunk = 0; chunk < maxChunks && position + 8 <= length; ++chunk)
    {
        juce::uint8 chunkHead[8] = {};
        if (!readAt(stream, position, chunkHead, 8))
            return std::nullopt;
        const auto size = wav ? le(chunkHead + 4, 4) : be32(chunkHead + 4);
        juce::uint8 body[40] = {};
        // A fmt chunk shorter than 40 bytes is read whole, and the zeroed rest of body is never
        // used because the sub-format needs size 40.
        if (wav && std::memcmp(chunkHead, "fmt ", 4) == 0 && size >= 16)
            return readAt(stream, position + 8, body, (int)juce::jmin((juce::uint32)40, size))
                       ? fromWavFormatChunk(body, size)
                       : std::nullopt;
        // The compression type follows channels (2 bytes), frames (4), sample size (2) and the
        // 10-byte sample rate, at offset 18.
        if (aifc && std::memcmp(chunkHead, "COMM", 4) == 0 && size >= 22)
            return readAt(stream, position + 8, body, 22)
                       ? ofAifcCompression(juce::String(reinterpret_cast<const char*>(body + 18), 4))
                       : std::nullopt;
        // Chunks are padded to an even length: a 21-byte chunk moves the position on by 8 + 21 + 1
        // = 30.
        position += 8 + (juce::int64)size + (size & 1);
    }
    return std::nullopt;
}
