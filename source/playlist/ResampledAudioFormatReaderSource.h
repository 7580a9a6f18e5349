#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// A file reader source with a fixed-ratio resampler from the file's rate to the host's rate.
// Positions (getNextReadPosition, setNextReadPosition, getTotalLength) count samples of the file at
// the file's own rate; only the resampled blocks are at the host rate.
class ResampledAudioFormatReaderSource : public juce::AudioFormatReaderSource
{
public:
    // Takes ownership of the reader.
    ResampledAudioFormatReaderSource(juce::AudioFormatReader* reader, float outputSampleRate);
    ~ResampledAudioFormatReaderSource() override;

    virtual void prepareResampled(int samplesPerBlockExpected, double sampleRate);
    virtual void getNextResampledBlock(const juce::AudioSourceChannelInfo& info);

    float getFileSampleRate() const { return fileSampleRate; }
    float getOutputSampleRate() const { return outputSampleRate; }

private:
    // Reads from this object, never deletes it; destroyed before the base deletes the reader.
    std::unique_ptr<juce::ResamplingAudioSource> resampler;
    float outputSampleRate;
    float fileSampleRate;
};
