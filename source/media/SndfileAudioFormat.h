#pragma once

#include "common/StopCheck.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// FLAC, Ogg Vorbis, Opus and MP3, read by libsndfile (SndfileAudioReader); nothing is written.
// Debian's JUCE ships without its own FLAC and Ogg decoders, and has none for Opus.
//
// Threads: any; every reader works on its own stream.
class SndfileAudioFormat : public juce::AudioFormat
{
public:
    SndfileAudioFormat();

    // A reader from the manager's instance of this format, which takes the stream. Null when the
    // format is not registered or cannot read the stream, or when `shouldStop` stopped the count
    // of its frames (see SndfileAudioReader).
    static std::unique_ptr<juce::AudioFormatReader>
    createRegisteredReader(juce::AudioFormatManager& manager, std::unique_ptr<juce::InputStream> stream,
                           const StopCheck& shouldStop = {});

    juce::Array<int> getPossibleSampleRates() override;
    juce::Array<int> getPossibleBitDepths() override;
    bool canDoStereo() override;
    bool canDoMono() override;
    bool isCompressed() override;

    juce::AudioFormatReader* createReaderFor(juce::InputStream* sourceStream,
                                             bool deleteStreamIfOpeningFails) override;
    juce::AudioFormatWriter* createWriterFor(juce::OutputStream* streamToWriteTo, double sampleRateToUse,
                                             unsigned int numberOfChannels, int bitsPerSample,
                                             const juce::StringPairArray& metadataValues,
                                             int qualityOptionIndex) override;
};
