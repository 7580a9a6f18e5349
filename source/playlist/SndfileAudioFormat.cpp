/*
 * A read-only JUCE audio format for FLAC, Ogg Vorbis, Opus and MP3 files whose readers come from
 * SndfileAudioReader; it lists no fixed sample rates or bit depths and offers no writer.
 */
#include "playlist/SndfileAudioFormat.h"

#include "playlist/SndfileAudioReader.h"

SndfileAudioFormat::SndfileAudioFormat()
    : juce::AudioFormat("FLAC, Ogg Vorbis, Opus and MP3",
                        juce::StringArray{".flac", ".ogg", ".oga", ".opus", ".mp3"})
{
}

juce::Array<int> SndfileAudioFormat::getPossibleSampleRates()
{
    return {};
}

juce::Array<int> SndfileAudioFormat::getPossibleBitDepths()
{
    return {};
}

bool SndfileAudioFormat::canDoStereo()
{
    return true;
}

bool SndfileAudioFormat::canDoMono()
{
    return true;
}

bool SndfileAudioFormat::isCompressed()
{
    return true;
}

juce::AudioFormatReader* SndfileAudioFormat::createReaderFor(juce::InputStream* sourceStream,
                                                             bool deleteStreamIfOpeningFails)
{
    // open returns an owning pointer; release hands that ownership to the caller, as JUCE's
    // raw-pointer reader API expects.
    return SndfileAudioReader::open(sourceStream, deleteStreamIfOpeningFails).release();
}

juce::AudioFormatWriter* SndfileAudioFormat::createWriterFor(juce::OutputStream*, double, unsigned int, int,
                                                             const juce::StringPairArray&, int)
{
    return nullptr;
}
