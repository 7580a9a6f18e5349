#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

// Writes plain PCM sound files for the programs that make their own material (the demo generator)
// and for the test fixtures, so that both produce files the same way.
struct AudioFileOutput
{
    // Fills `block` (every channel, block.getNumSamples() samples) with the file's samples that
    // start at `firstSample`.
    using BlockFiller = std::function<void(juce::AudioBuffer<float>& block, juce::int64 firstSample)>;

    // WAV for .wav/.bwf, AIFF otherwise; bitsPerSample 8, 16, 24 or 32 (32 is float in WAV). Any file
    // of that name is replaced, and only once every byte is written: a hidden temporary file next to
    // it takes the samples and is checked, so that a full disk leaves the old file (or none) and no
    // cut-off one. Returns false when the file cannot be written whole.
    static bool write(const juce::File& file, double sampleRate, int numChannels, int bitsPerSample,
                      juce::int64 numSamples, const BlockFiller& fill, int samplesPerBlock = 8192);

    // The same file's bytes, in memory, for a caller that changes them (tags them) before they go to
    // the disk; the format is chosen by `file`'s extension as above, and `file` is not touched.
    static bool encode(juce::MemoryBlock& bytes, const juce::File& file, double sampleRate, int numChannels,
                       int bitsPerSample, juce::int64 numSamples, const BlockFiller& fill,
                       int samplesPerBlock = 8192);
};
