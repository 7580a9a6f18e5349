#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Names the sample format of a WAV or AIFF file that is whole but that the readers do not decode
// (64-bit floating point, A-law, µ-law, ADPCM), so that the user is told "unsupported format (A-law)"
// rather than that an intact file is damaged.
//
// Threads: any; the stream is the caller's.
struct SampleFormatName
{
    // The format of a WAV format chunk's tag (for WAVE_FORMAT_EXTENSIBLE, its sub-format's), when it
    // is one of those; nothing for a format that the readers decode, or one we cannot name.
    static std::optional<juce::String> ofWavTag(int tag, int bitsPerSample);
    // The same for an AIFC file's compression type (four characters).
    static std::optional<juce::String> ofAifcCompression(const juce::String& type);

    // Reads the format chunk of the stream, which starts with a WAV or AIFF header.
    static std::optional<juce::String> read(juce::InputStream& stream);
};
