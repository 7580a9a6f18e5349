#pragma once

#include "support/AudioFixtures.h"

// Compressed sound files written and decoded by the tests with libsndfile itself, so that no
// binary fixture is checked in and the reference decode does not go through the code under test.
namespace fixtures
{
// Whether the file's extension (any case) is one of .flac, .ogg, .oga, .opus and .mp3.
bool isCompressedFile(const juce::File& file);

// Writes 16-bit FLAC, Ogg Vorbis (.ogg, .oga), Opus (.opus, 8/12/16/24/48 kHz only) or MP3 by the
// file's extension. Returns success.
enum class Mp3Bitrate
{
    libraryDefault,
    constant,
    variable
};

// `mp3Bitrate` applies to MP3 files only.
bool writeCompressedFile(const juce::File& file, double sampleRate, int numChannels, juce::int64 numSamples,
                         const SampleGenerator& generator,
                         Mp3Bitrate mp3Bitrate = Mp3Bitrate::libraryDefault);

// What libsndfile decodes from the file, from its start to where decoding stops, read by path with
// no seek: the reference for lengths and samples. Empty when libsndfile cannot open the file.
juce::AudioBuffer<float> decodeWithSndfile(const juce::File& file);
} // namespace fixtures
