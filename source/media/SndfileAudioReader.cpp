#include "media/SndfileAudioReader.h"

#include "common/RegularFileInputStream.h"
#include "media/AudioFileGuard.h"
#include "media/DecodedLengthCache.h"
#include "media/FlacFrameChain.h"
#include "media/LossySeekPlan.h"
#include "media/Mp3InfoFrame.h"
#include "media/OggPageChain.h"
#include "media/ReadAheadStream.h"

#include <mutex>

namespace
{
using juce::int64;

juce::InputStream& streamOf(void* userData)
{
    return *static_cast<juce::InputStream*>(userData);
}

sf_count_t streamLength(void* userData)
{
    return streamOf(userData).getTotalLength();
}

sf_count_t streamSeek(sf_count_t offset, int whence, void* userData)
{
    auto& stream = streamOf(userData);
    auto target = (int64)offset;
    if (whence == SEEK_CUR)
        target += stream.getPosition();
    else if (whence == SEEK_END)
        target += stream.getTotalLength();
    if (target < 0 || !stream.setPosition(target))
        return -1;
    return stream.getPosition();
}

sf_count_t streamRead(void* destination, sf_count_t count, void* userData)
{
    auto& stream = streamOf(userData);
    auto* bytes = static_cast<char*>(destination);
    sf_count_t done = 0;
    while (done < count)
    {
        const auto wanted = (int)juce::jmin(count - done, (sf_count_t)(1 << 30));
        const auto got = stream.read(bytes + done, wanted);
        if (got <= 0)
            break;
        done += got;
    }
    return done;
}

sf_count_t streamWrite(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t streamTell(void* userData)
{
    return streamOf(userData).getPosition();
}

SF_VIRTUAL_IO virtualIo{streamLength, streamSeek, streamRead, streamWrite, streamTell};

bool isOurFormat(const SF_INFO& info)
{
    const auto major = info.format & SF_FORMAT_TYPEMASK;
    const auto sub = info.format & SF_FORMAT_SUBMASK;
    if (major == SF_FORMAT_FLAC || major == SF_FORMAT_MPEG)
        return true;
    return major == SF_FORMAT_OGG && (sub == SF_FORMAT_VORBIS || sub == SF_FORMAT_OPUS);
}

bool hasPlayableShape(const SF_INFO& info)
{
    return info.channels >= 1 && info.channels <= AudioFileGuard::maxChannels && info.samplerate >= 1 &&
           (double)info.samplerate <= AudioFileGuard::maxSampleRate;
}

SNDFILE* openOn(juce::InputStream& stream, SF_INFO& info)
{
    if (!stream.setPosition(0))
        return nullptr;
    info = {};
    // An open that fails writes libsndfile's one global error text, and the loader, the message
    // thread and a background scan may all open files at once: opens take turns. Never the audio
    // thread's path.
    static std::mutex openMutex;
    const std::lock_guard<std::mutex> lock(openMutex);
    return sf_open_virtual(&virtualIo, SFM_READ, &info, &stream);
}
} // namespace

//==================================================================================================
std::unique_ptr<SndfileAudioReader> SndfileAudioReader::open(juce::InputStream* stream,
                                                             bool deleteStreamIfOpeningFails,
                                                             const StopCheck& shouldStop)
{
    if (stream == nullptr)
        return nullptr;

    std::unique_ptr<SndfileAudioReader> reader(new SndfileAudioReader(stream, shouldStop));
    if (reader->handle != nullptr && reader->lengthInSamples > 0)
        return reader;

    // The base class deletes its stream; a caller that keeps the stream gets it back undeleted.
    if (!deleteStreamIfOpeningFails)
        reader->input = nullptr;
    return nullptr;
}

bool SndfileAudioReader::isOgg() const
{
    return (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG;
}

bool SndfileAudioReader::isMp3() const
{
    return (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG;
}

bool SndfileAudioReader::recognises(juce::InputStream& stream)
{
    SF_INFO probe{};
    auto* probeHandle = openOn(stream, probe);
    if (probeHandle == nullptr)
        return false;
    const bool ours = isOurFormat(probe) && hasPlayableShape(probe);
    sf_close(probeHandle);
    return ours;
}

SndfileAudioReader::SndfileAudioReader(juce::InputStream* stream, const StopCheck& shouldStop)
    : juce::AudioFormatReader(stream, "FLAC, Ogg Vorbis, Opus and MP3")
{
    if (!openHandle())
        return;

    scratch.allocate((size_t)scratchFrames * (size_t)info.channels, false);
    sampleRate = (double)info.samplerate;
    numChannels = (unsigned int)info.channels;
    bitsPerSample = 32;
    usesFloatingPointData = true;
    seeksExactly = (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC;
    declaredFrames = info.frames > 0 && info.frames < SF_COUNT_MAX ? (int64)info.frames : -1;

    seekGrid = seekGridFor(sampleRate);

    const auto length = learnLength(shouldStop);
    if (!length)
    {
        // Stopped: the frames decoded so far are not the file's length, so neither the cache nor
        // the caller ever sees them.
        closeHandle();
        return;
    }
    lengthInSamples = *length;

    if (!restart())
        closeHandle();
}

SndfileAudioReader::~SndfileAudioReader()
{
    closeHandle();
}

bool SndfileAudioReader::openHandle()
{
    closeHandle();
    decoderPosition = 0;
    if (readAhead == nullptr)
        readAhead = std::make_unique<ReadAheadStream>(*input);
    handle = openOn(*readAhead, info);
    if (handle == nullptr)
        return false;
    if (!isOurFormat(info) || !hasPlayableShape(info))
    {
        closeHandle();
        return false;
    }
    // Full scale at 1.0, as JUCE's own readers deliver it.
    sf_command(handle, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    return true;
}

void SndfileAudioReader::closeHandle()
{
    if (handle != nullptr)
        sf_close(handle);
    handle = nullptr;
}

bool SndfileAudioReader::restart()
{
    // A fresh decoder, so that decoding from here gives what the first decode gave.
    SF_INFO before = info;
    if (!openHandle())
        return false;
    return info.channels == before.channels && info.samplerate == before.samplerate;
}

int SndfileAudioReader::decodeChunk(int frames)
{
    if (handle == nullptr || frames <= 0)
        return 0;
    const auto got = (int)sf_readf_float(handle, scratch.get(), juce::jmin(frames, scratchFrames));
    if (got <= 0)
        return 0;
    decoderPosition += got;
    framesDecoded += got;
    return got;
}

std::optional<int64> SndfileAudioReader::countDecodedFrames(const StopCheck& shouldStop)
{
    if (!restart())
        return 0;
    // Asked once per chunk: a chunk decodes in well under a millisecond, so a stop is heeded at
    // once, and the call costs nothing next to the decoding.
    while (decodeChunk(scratchFrames) > 0)
        if (shouldStop && shouldStop())
            return std::nullopt;
    return decoderPosition;
}

std::optional<int64> SndfileAudioReader::learnLength(const StopCheck& shouldStop)
{
    const auto* file = dynamic_cast<RegularFileInputStream*>(input);
    if (file != nullptr)
        if (const auto known = DecodedLengthCache::shared().find(file->getFile()))
            return known;

    auto length = confirmedDeclaredFrames();
    if (!length)
        length = countDecodedFrames(shouldStop);
    // A recorded length that the file's end confirmed is as sure as a count, and is kept the same
    // way: the playlist entry, the loader and the thumbnail each open the file.
    if (length && file != nullptr)
        DecodedLengthCache::shared().store(file->getFile(), *length);
    return length;
}

LossySeekPlan::Grid SndfileAudioReader::seekGridFor(double rate)
{
    LossySeekPlan::Grid grid;
    grid.preRoll = LossySeekPlan::preRollFor(rate);
    if (!isMp3())
        return grid;
    mp3Info = Mp3InfoFrame::read(*input);
    if (!mp3Info)
    {
        grid.seeks = false;
        return grid;
    }
    // mpg123 starts a gapless decode this many samples into the first frame after the information
    // frame: the encoder's delay and its own. In MPEG-2 streams (one granule a frame) the grid is
    // one frame later, as measured with mpg123 1.31. Without the encoder's delay the grid is not
    // known, and neither are mono MPEG-2 streams': those decode from the start.
    constexpr int mpg123Delay = 529;
    const auto& frame = *mp3Info;
    grid.period = 2 * frame.samplesPerFrame;
    grid.offset = frame.encoderDelay + mpg123Delay + (frame.mpegVersion == 2 ? frame.samplesPerFrame : 0);
    grid.seeks = frame.encoderDelay >= 0 && !(frame.mpegVersion == 2 && frame.channels == 1);
    return grid;
}

std::optional<int64> SndfileAudioReader::confirmedDeclaredFrames()
{
    if (declaredFrames <= 0)
        return std::nullopt;
    if (isOgg() && !OggPageChain::lastGranuleOfWholeStream(*input))
        return std::nullopt;
    // libFLAC stops at a damaged frame while its seeks reach past it, so even a STREAMINFO length
    // whose last frame decodes can be longer than what plays.
    if (seeksExactly && FlacFrameChain::totalSamplesOfWholeStream(*input) != declaredFrames)
        return std::nullopt;
    if (mp3Info && mp3Info->gaplessLength() && *mp3Info->gaplessLength() != declaredFrames)
        return std::nullopt;
    if (!restart())
        return std::nullopt;
    // The end of the file decodes where the headers say, counted from a seek as far back as any
    // seek goes: a cut file stops short, an estimate (an MP3 without a Xing header) misses.
    const auto tailStart = juce::jmax((int64)0, declaredFrames - 2 * seekGrid.preRoll);
    if (tailStart > 0 && sf_seek(handle, tailStart, SEEK_SET) != tailStart)
        return std::nullopt;
    decoderPosition = tailStart;
    while (decodeChunk(scratchFrames) > 0)
        if (decoderPosition > declaredFrames)
            return std::nullopt;
    if (decoderPosition != declaredFrames)
        return std::nullopt;
    return declaredFrames;
}

bool SndfileAudioReader::seekTo(int64 frame)
{
    if (handle == nullptr)
        return false;
    if (frame == decoderPosition)
        return true;

    if (seeksExactly)
    {
        if (sf_seek(handle, frame, SEEK_SET) != frame)
        {
            // The decoder's position is unknown now; the next read starts afresh.
            restart();
            return false;
        }
        decoderPosition = frame;
        return true;
    }

    const auto plan = LossySeekPlan::choose(frame, decoderPosition, lengthInSamples, seekGrid);
    if (plan.from == LossySeekPlan::From::fileStart && !restart())
        return false;
    if (plan.from == LossySeekPlan::From::seekPoint)
    {
        // mpg123 seeks through the frames it has indexed on a handle it has decoded with, and then
        // starts its synthesis on a frame of either parity: only a fresh handle's seek lands on
        // the grid.
        if (isMp3() && !restart())
            return false;
        if (sf_seek(handle, plan.seekPoint, SEEK_SET) != plan.seekPoint)
        {
            restart();
            return false;
        }
        decoderPosition = plan.seekPoint;
    }
    while (decoderPosition < frame)
        if (decodeChunk((int)juce::jmin((int64)scratchFrames, frame - decoderPosition)) == 0)
            return false;
    return true;
}

bool SndfileAudioReader::readSamples(int* const* destChannels, int numDestChannels,
                                     int startOffsetInDestBuffer, int64 startSampleInFile, int numSamples)
{
    clearSamplesBeyondAvailableLength(destChannels, numDestChannels, startOffsetInDestBuffer,
                                      startSampleInFile, numSamples, lengthInSamples);
    if (numSamples <= 0)
        return true;

    const auto channelsInFile = (int)numChannels;
    const auto clearFrom = [&](int done)
    {
        for (int channel = 0; channel < numDestChannels; ++channel)
            if (destChannels[channel] != nullptr)
                juce::FloatVectorOperations::clear(reinterpret_cast<float*>(destChannels[channel]) +
                                                       startOffsetInDestBuffer + done,
                                                   numSamples - done);
    };

    if (!seekTo(startSampleInFile))
    {
        clearFrom(0);
        return false;
    }

    int done = 0;
    while (done < numSamples)
    {
        const auto got = decodeChunk(numSamples - done);
        if (got == 0)
            break;
        for (int channel = 0; channel < numDestChannels; ++channel)
        {
            auto* dest = reinterpret_cast<float*>(destChannels[channel]);
            if (dest == nullptr)
                continue;
            dest += startOffsetInDestBuffer + done;
            if (channel >= channelsInFile)
                juce::FloatVectorOperations::clear(dest, got);
            else
                for (int i = 0; i < got; ++i)
                    dest[i] = scratch[(size_t)(i * channelsInFile + channel)];
        }
        done += got;
    }

    // A file that decodes shorter than it did when it was opened (it changed since) reads as silence.
    if (done < numSamples)
        clearFrom(done);
    return done == numSamples;
}
