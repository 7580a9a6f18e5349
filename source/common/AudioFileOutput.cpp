#include "common/AudioFileOutput.h"

#include "common/CheckedFileOutput.h"

namespace
{
std::unique_ptr<juce::AudioFormat> formatFor(const juce::File& file)
{
    if (file.hasFileExtension("wav;bwf"))
        return std::make_unique<juce::WavAudioFormat>();
    return std::make_unique<juce::AiffAudioFormat>();
}

// Writes the samples into the stream, which the writer takes over and deletes with itself (before
// this returns), header complete.
bool writeSamples(std::unique_ptr<juce::OutputStream> stream, const juce::File& file, double sampleRate,
                  int numChannels, int bitsPerSample, juce::int64 numSamples,
                  const AudioFileOutput::BlockFiller& fill, int samplesPerBlock)
{
    const auto format = formatFor(file);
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
} // namespace

bool AudioFileOutput::write(const juce::File& file, double sampleRate, int numChannels, int bitsPerSample,
                            juce::int64 numSamples, const BlockFiller& fill, int samplesPerBlock)
{
    if (!file.getParentDirectory().createDirectory() || file.isDirectory())
        return false;

    // Hidden, so that one left by a crash is not scanned as a track; removed by its destructor.
    juce::TemporaryFile temporary(file, juce::TemporaryFile::useHiddenFile);
    {
        CheckedFileOutput output(temporary.getFile());
        if (!output.openedOk() || !writeSamples(output.createStream(), file, sampleRate, numChannels,
                                                bitsPerSample, numSamples, fill, samplesPerBlock))
            return false;
        if (output.finish().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}

bool AudioFileOutput::encode(juce::MemoryBlock& bytes, const juce::File& file, double sampleRate,
                             int numChannels, int bitsPerSample, juce::int64 numSamples,
                             const BlockFiller& fill, int samplesPerBlock)
{
    bytes.reset();
    // Writes into `bytes` and trims it to what was written when the writer deletes it.
    return writeSamples(std::make_unique<juce::MemoryOutputStream>(bytes, false), file, sampleRate,
                        numChannels, bitsPerSample, numSamples, fill, samplesPerBlock);
}
