#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

// Small audio files written by the tests themselves.
namespace fixtures
{
// Sample value for (channel, sample index).
using SampleGenerator = std::function<float(int channel, juce::int64 sample)>;

// A ramp that encodes the sample index, so a test can tell which file sample it hears:
// value = (index % period) / period.
SampleGenerator ramp(int period = 44100);
SampleGenerator sine(double frequency, double sampleRate, float amplitude = 0.5f);
SampleGenerator constant(float value);
// A stereo tone (110 Hz left, 165 Hz right) whose level swells from `quietest` to quietest + swell
// and back every `period` seconds, so that a waveform drawn from it has a shape.
SampleGenerator swellingTone(double sampleRate, double period, double quietest, double swell);
// Something like music for a lossy encoder: a tone per channel (baseHz, baseHz + channelStepHz), a
// glide whose level is `glide` (0: none) and a little noise, the same for every run, so that each
// frame differs and a decode from a wrong place shows.
SampleGenerator musicLike(double sampleRate, double baseHz, double channelStepHz, double glide = 0.0);

// Writes a 16/24/32-bit WAV (by extension .wav/.bwf) or AIFF (.aif/.aiff) file, or a compressed
// one (.flac, .ogg, .oga, .opus, .mp3: see SndfileFixtures.h; bitsPerSample is ignored). Returns
// success.
bool writeAudioFile(const juce::File& file, double sampleRate, int numChannels, juce::int64 numSamples,
                    const SampleGenerator& generator, int bitsPerSample = 24);

// Writes title and artist with TagLib (ID3v2 chunk in WAV and AIFF).
bool writeTags(const juce::File& file, const juce::String& title, const juce::String& artist);

// A folder that is deleted when the object goes.
struct TempFolder
{
    TempFolder();
    ~TempFolder();
    juce::File file(const juce::String& relativePath) const { return folder.getChildFile(relativePath); }
    juce::File folder;
};
} // namespace fixtures
