#include "support/AudioFixtures.h"

#include "support/SndfileFixtures.h"

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <cmath>
#include <unistd.h>

namespace fixtures
{
SampleGenerator ramp(int period)
{
    return [period](int, juce::int64 sample) { return (float)(sample % period) / (float)period; };
}

SampleGenerator sine(double frequency, double sampleRate, float amplitude)
{
    return [=](int, juce::int64 sample)
    {
        return amplitude *
               (float)std::sin(juce::MathConstants<double>::twoPi * frequency * (double)sample / sampleRate);
    };
}

SampleGenerator constant(float value)
{
    return [value](int, juce::int64) { return value; };
}

bool writeAudioFile(const juce::File& file, double sampleRate, int numChannels, juce::int64 numSamples,
                    const SampleGenerator& generator, int bitsPerSample)
{
    if (isCompressedFile(file))
        return writeCompressedFile(file, sampleRate, numChannels, numSamples, generator);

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

    constexpr int blockSize = 8192;
    juce::AudioBuffer<float> block(numChannels, blockSize);
    for (juce::int64 start = 0; start < numSamples; start += blockSize)
    {
        const auto count = (int)juce::jmin((juce::int64)blockSize, numSamples - start);
        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < count; ++i)
                block.setSample(channel, i, generator(channel, start + i));
        if (!writer->writeFromAudioSampleBuffer(block, 0, count))
            return false;
    }
    return true;
}

bool writeTags(const juce::File& file, const juce::String& title, const juce::String& artist)
{
    TagLib::FileRef ref(file.getFullPathName().toRawUTF8());
    if (ref.isNull() || ref.tag() == nullptr)
        return false;
    ref.tag()->setTitle(TagLib::String(title.toRawUTF8(), TagLib::String::UTF8));
    ref.tag()->setArtist(TagLib::String(artist.toRawUTF8(), TagLib::String::UTF8));
    return ref.save();
}

TempFolder::TempFolder()
    : folder(juce::File::getSpecialLocation(juce::File::tempDirectory)
                 .getNonexistentChildFile("reelbox-fixture-" + juce::String((int)getpid()) + "-", "", false))
{
    folder.createDirectory();
}

TempFolder::~TempFolder()
{
    folder.deleteRecursively();
}
} // namespace fixtures
