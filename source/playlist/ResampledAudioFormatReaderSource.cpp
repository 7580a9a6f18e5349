/*
 * Wraps a format reader source in a two-channel resampler that pulls from it at the file's rate
 * and delivers blocks at the host rate.
 */
#include "playlist/ResampledAudioFormatReaderSource.h"

ResampledAudioFormatReaderSource::ResampledAudioFormatReaderSource(juce::AudioFormatReader* reader,
                                                                   float outputRate)
    : juce::AudioFormatReaderSource(reader, true)
    , outputSampleRate(outputRate)
    , fileSampleRate(0.0f)
{
    resampler = std::make_unique<juce::ResamplingAudioSource>(this, false, 2);
    // The ratio is file rate over output rate: a 44100 Hz file played at 48000 Hz steps 0.91875
    // file samples per output sample.
    resampler->setResamplingRatio(reader->sampleRate / (double)outputSampleRate);
    fileSampleRate = (float)reader->sampleRate;
}

ResampledAudioFormatReaderSource::~ResampledAudioFormatReaderSource()
{
    resampler.reset();
}

void ResampledAudioFormatReaderSource::prepareResampled(int samplesPerBlockExpected, double sampleRate)
{
    resampler->prepareToPlay(samplesPerBlockExpected, sampleRate);
}

void ResampledAudioFormatReaderSource::getNextResampledBlock(const juce::AudioSourceChannelInfo& info)
{
    resampler->getNextAudioBlock(info);
}
