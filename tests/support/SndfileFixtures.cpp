/*
 * Writes and decodes compressed audio through libsndfile. The file's extension picks the format.
 * Writing interleaves the generator's samples and writes them in blocks. Decoding reads blocks
 * until libsndfile returns none, then de-interleaves them into a buffer.
 */
#include "support/SndfileFixtures.h"

#include <sndfile.h>

#include <vector>

namespace fixtures
{
namespace
{
int formatFor(const juce::File& file)
{
    const auto extension = file.getFileExtension().toLowerCase();
    if (extension == ".flac")
        return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    if (extension == ".ogg" || extension == ".oga")
        return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    if (extension == ".opus")
        return SF_FORMAT_OGG | SF_FORMAT_OPUS;
    if (extension == ".mp3")
        return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    // 0 marks an extension with no format here; both callers take it as unsupported.
    return 0;
}
} // namespace

bool isCompressedFile(const juce::File& file)
{
    return formatFor(file) != 0;
}

bool writeCompressedFile(const juce::File& file, double sampleRate, int numChannels, juce::int64 numSamples,
                         const SampleGenerator& generator, Mp3Bitrate mp3Bitrate)
{
    SF_INFO info{};
    info.samplerate = (int)sampleRate;
    info.channels = numChannels;
    info.format = formatFor(file);
    if (info.format == 0)
        return false;

    // Any old file goes first so that writing starts from nothing, and the parent folder is
    // created so that sf_open can make the file.
    file.deleteFile();
    file.getParentDirectory().createDirectory();
    auto* handle = sf_open(file.getFullPathName().toRawUTF8(), SFM_WRITE, &info);
    if (handle == nullptr)
        return false;
    // Only MPEG output takes a bitrate mode, and only when one is asked for; other formats keep
    // libsndfile's settings.
    if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG && mp3Bitrate != Mp3Bitrate::libraryDefault)
    {
        int mode = mp3Bitrate == Mp3Bitrate::constant ? SF_BITRATE_MODE_CONSTANT : SF_BITRATE_MODE_VARIABLE;
        sf_command(handle, SFC_SET_BITRATE_MODE, &mode, sizeof(mode));
    }

    constexpr int blockFrames = 4096;
    std::vector<float> block((size_t)(blockFrames * numChannels));
    bool ok = true;
    for (juce::int64 start = 0; start < numSamples && ok; start += blockFrames)
    {
        // The last block may be short: 10000 samples go as 4096, 4096 and 1808 frames.
        const auto count = (int)juce::jmin((juce::int64)blockFrames, numSamples - start);
        for (int i = 0; i < count; ++i)
            for (int channel = 0; channel < numChannels; ++channel)
                block[(size_t)(i * numChannels + channel)] = generator(channel, start + i);
        // A short write ends the loop, but the file is still closed below; success needs both the
        // writes and the close.
        ok = sf_writef_float(handle, block.data(), count) == count;
    }
    return sf_close(handle) == 0 && ok;
}

juce::AudioBuffer<float> decodeWithSndfile(const juce::File& file)
{
    SF_INFO info{};
    auto* handle = sf_open(file.getFullPathName().toRawUTF8(), SFM_READ, &info);
    if (handle == nullptr)
        return {};

    std::vector<float> interleaved;
    std::vector<float> block((size_t)(4096 * info.channels));
    sf_count_t got = 0;
    while ((got = sf_readf_float(handle, block.data(), 4096)) > 0)
        interleaved.insert(interleaved.end(), block.begin(), block.begin() + got * info.channels);
    sf_close(handle);

    const auto frames = (int)(interleaved.size() / (size_t)info.channels);
    juce::AudioBuffer<float> audio(info.channels, frames);
    for (int i = 0; i < frames; ++i)
        for (int channel = 0; channel < info.channels; ++channel)
            audio.setSample(channel, i, interleaved[(size_t)(i * info.channels + channel)]);
    return audio;
}
} // namespace fixtures
