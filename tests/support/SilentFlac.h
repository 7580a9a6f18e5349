#pragma once

#include <juce_core/juce_core.h>

// A long FLAC file of silence, written frame by frame without an encoder: hours of it take a moment
// to write and a few megabytes (eight hours in eight channels: 3 MB), where libsndfile would spend longer
// encoding them than a reader spends decoding them. For tests of what happens while such a file's frames are
// counted.
namespace fixtures
{
constexpr int silentFlacRate = 48000;

// The frames of a file written for `seconds`: whole blocks of 16384 frames, the last one full.
juce::int64 silentFlacFrames(double seconds);

// 16-bit silence at 48 kHz in 1 to 8 channels, silentFlacFrames(seconds) long. Its STREAMINFO
// records no total (0, as an encoder writing to a pipe leaves it), so a reader must count its
// frames to learn its length. Returns success.
bool writeSilentFlac(const juce::File& file, int numChannels, double seconds);
} // namespace fixtures
