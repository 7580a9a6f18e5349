/*
 * Builds the audio the tests play. Each factory returns a SampleGenerator lambda that maps a
 * channel and an absolute sample index to a value. writeAudioFile either hands compressed
 * extensions to writeCompressedFile or feeds a generator block by block into AudioFileOutput.
 * writeTags reopens a file that has already been written. TempFolder gives each test a new
 * directory under the system temp folder, which is removed with the object.
 */
#include "support/AudioFixtures.h"

#include "common/AudioFileOutput.h"
#include "support/SndfileFixtures.h"

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <cmath>
#include <unistd.h>

namespace fixtures
{
SampleGenerator ramp(int period)
{
    // The value repeats every period samples and stays in [0, 1): with period 4, samples 0 to 5
    // give 0, 0.25, 0.5, 0.75, 0, 0.25. The channel is ignored, so every channel gets the same
    // ramp.
    return [period](int, juce::int64 sample) { return (float)(sample % period) / (float)period; };
}

SampleGenerator sine(double frequency, double sampleRate, float amplitude)
{
    // The phase comes from the absolute index each time, so the wave is the same however the
    // writer splits it into blocks. Every channel gets the same sine, starting at zero at sample
    // 0.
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

SampleGenerator musicLike(double sampleRate, double baseHz, double channelStepHz, double glide)
{
    return [=](int channel, juce::int64 index)
    {
        // t is in seconds. The glide term below has phase proportional to t squared, so its pitch
        // rises steadily over time.
        const auto t = (double)index / sampleRate;
        // The noise comes from an integer hash of index and channel, not from a random generator.
        // The same sample of the same channel therefore always gets the same value, whatever order
        // samples are asked for in.
        const auto hash = (juce::uint32)(index * 2654435761u + (juce::uint32)channel * 40503u);
        // Takes 16 bits of the hash and maps them to [-0.5, 0.5), which the 0.1 below scales to
        // [-0.05, 0.05).
        const auto noise = (double)((hash >> 8) & 0xffff) / 65536.0 - 0.5;
        const auto twoPi = juce::MathConstants<double>::twoPi;
        return (float)(0.4 * std::sin(twoPi * (baseHz + channelStepHz * channel) * t) +
                       glide * std::sin(twoPi * 0.3 * t * t) + 0.1 * noise);
    };
}

SampleGenerator swellingTone(double sampleRate, double period, double quietest, double swell)
{
    return [=](int channel, juce::int64 sample)
    {
        const auto t = (double)sample / sampleRate;
        // sin squared runs 0 to 1 to 0 once per period. The level therefore goes from quietest to
        // quietest + swell and back. With period 2, it peaks at t = 1 s and is quietest at 0, 2, 4
        // s.
        const auto envelope =
            quietest + swell * std::pow(std::sin(juce::MathConstants<double>::pi * t / period), 2.0);
        // Every channel other than 0 gets 165 Hz.
        const auto frequency = channel == 0 ? 110.0 : 165.0;
        return (float)(envelope * std::sin(juce::MathConstants<double>::twoPi * frequency * t));
    };
}

bool writeAudioFile(const juce::File& file, double sampleRate, int numChannels, juce::int64 numSamples,
                    const SampleGenerator& generator, int bitsPerSample)
{
    // The choice is by extension only; bitsPerSample is not passed on this path.
    if (isCompressedFile(file))
        return writeCompressedFile(file, sampleRate, numChannels, numSamples, generator);

    // The writer calls the lambda once per block, and firstSample is that block's offset in the
    // file. Adding i gives the absolute index, so the samples do not depend on the writer's block
    // size.
    return AudioFileOutput::write(file, sampleRate, numChannels, bitsPerSample, numSamples,
                                  [&generator](juce::AudioBuffer<float>& block, juce::int64 firstSample)
                                  {
                                      for (int channel = 0; channel < block.getNumChannels(); ++channel)
                                          for (int i = 0; i < block.getNumSamples(); ++i)
                                              block.setSample(channel, i,
                                                              generator(channel, firstSample + i));
                                  });
}

bool writeTags(const juce::File& file, const juce::String& title, const juce::String& artist)
{
    TagLib::FileRef ref(file.getFullPathName().toRawUTF8());
    // Fails when TagLib cannot open or recognise the file, or when the format gives no tag to
    // write into.
    if (ref.isNull() || ref.tag() == nullptr)
        return false;
    ref.tag()->setTitle(TagLib::String(title.toRawUTF8(), TagLib::String::UTF8));
    ref.tag()->setArtist(TagLib::String(artist.toRawUTF8(), TagLib::String::UTF8));
    return ref.save();
}

// The process id keeps concurrent test processes apart. getNonexistentChildFile adds a suffix when
// the name is taken, so several folders in one process do not collide either.
TempFolder::TempFolder()
    : folder(juce::File::getSpecialLocation(juce::File::tempDirectory)
                 .getNonexistentChildFile("reelbox-fixture-" + juce::String((int)getpid()) + "-", "", false))
{
    folder.createDirectory();
}

TempFolder::~TempFolder()
{
    // Removes everything the test wrote inside as well.
    folder.deleteRecursively();
}
} // namespace fixtures
