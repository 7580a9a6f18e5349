/*
 * Adapts SndfileAudioReader to juce::AudioFormat for reading only, so that FLAC, Ogg Vorbis, Opus
 * and MP3 files open through an AudioFormatManager. createReaderFor hands the reader to JUCE as a
 * raw pointer. createRegisteredReader opens the reader directly with a stop check, but only once
 * the manager holds an instance of this format.
 */
#include "media/SndfileAudioFormat.h"

#include "media/SndfileAudioReader.h"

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
    // release passes ownership to the caller, as the raw-pointer interface expects.
    return SndfileAudioReader::open(sourceStream, deleteStreamIfOpeningFails).release();
}

juce::AudioFormatWriter* SndfileAudioFormat::createWriterFor(juce::OutputStream*, double, unsigned int, int,
                                                             const juce::StringPairArray&, int)
{
    // No writer exists: callers get null for every request.
    return nullptr;
}

std::unique_ptr<juce::AudioFormatReader> SndfileAudioFormat::createRegisteredReader(
    juce::AudioFormatManager& manager, std::unique_ptr<juce::InputStream> stream, const StopCheck& shouldStop)
{
    // The search only checks that this format is registered; the instance found is not used to
    // open the reader.
    for (auto* format : manager)
        if (dynamic_cast<SndfileAudioFormat*>(format) != nullptr)
        {
            // What createReaderFor does, with the stop check its interface has no room for. The
            // reader deletes the stream itself when it cannot open it.
            std::unique_ptr<juce::AudioFormatReader> reader(
                SndfileAudioReader::open(stream.release(), true, shouldStop));
            // A reader with no sample rate or no frames counts as unreadable, so the caller gets
            // null.
            if (reader == nullptr || reader->sampleRate <= 0.0 || reader->lengthInSamples <= 0)
                return nullptr;
            return reader;
        }
    return nullptr;
}
