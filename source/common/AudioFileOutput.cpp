#include "common/AudioFileOutput.h"

bool AudioFileOutput::write(const juce::File& file, double sampleRate, int numChannels, int bitsPerSample,
                            juce::int64 numSamples, const BlockFiller& fill, int samplesPerBlock)
{
    std::unique_ptr<juce::AudioFormat> format;
    if (file.hasFileExtension("wav;bwf"))
        format = std::make_unique<juce::WavAudioFormat>();
    else
        format = std::make_unique<juce::AiffAudioFormat>();

    file.deleteFile();
    file.getParentDirectory().createDirectory();
    auto stream = std::make_unique<juce::FileOutputStream>(file);
    if (!stream->openedOk())
        return false;

    std::unique_ptr<juce::AudioFormatWriter> writer(
        format->createWriterFor(stream.get(), sampleRate, (unsigned int)numChannels, bitsPerSample, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release(); // the writer owns it now

    const auto blockSize = (int)juce::jlimit((juce::int64)1, (juce::int64)samplesPerBlock, numSamples);
    juce::AudioBuffer<float> block(numChannels, blockSize);
    for (juce::int64 start = 0; start < numSamples; start += blockSize)
    {
        const auto count = (int)juce::jmin((juce::int64)blockSize, numSamples - start);
        block.setSize(numChannels, count, false, false, true);
        fill(block, start);
        if (!writer->writeFromAudioSampleBuffer(block, 0, count))
            return false;
    }
    return true;
}
