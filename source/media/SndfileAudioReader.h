#pragma once

#include "common/StopCheck.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <sndfile.h>

#include <memory>
#include <optional>

// Reads FLAC, Ogg Vorbis, Opus and MP3 through libsndfile, which reads from the JUCE stream the
// reader owns.
//
// Two things of libsndfile are not taken on trust. Its frame count comes from the file's headers
// (an estimate when an MP3 has no Xing header, unknown or too long when a file was cut or damaged),
// so the reader counts the frames by decoding the file once when it opens (DecodedLengthCache keeps
// the count for the next opening): the length is what really decodes. And
// libsndfile's seeks in the lossy formats do not always land on the samples a continuous decode
// yields (they may be a few samples off, or the decoder's state differs); the reader seeks those
// by decoding forward, from the start when it has to go back, so every read gives exactly the
// samples a decode from the start gives. FLAC is lossless and its seeks are exact.
//
// Counting an hour of audio takes seconds, so whoever opens a file may pass a stop check: it is
// asked every few thousand frames, and a stop abandons the count and the opening. A count cut short
// is no length: it is never kept.
//
// Threads: one at a time; opening may decode the whole file, so never on the audio thread (the
// track loader, the message thread and the thumbnail thread open and read files).
class SndfileAudioReader : public juce::AudioFormatReader
{
public:
    // Null when libsndfile cannot read the stream as FLAC, Ogg Vorbis, Opus or MP3, or when
    // `shouldStop` said so while the frames were counted; the stream is then deleted unless the
    // caller keeps it (deleteStreamIfOpeningFails false).
    static std::unique_ptr<SndfileAudioReader>
    open(juce::InputStream* stream, bool deleteStreamIfOpeningFails, const StopCheck& shouldStop = {});

    // Whether libsndfile reads the stream as one of our formats; the stream's position moves.
    static bool recognises(juce::InputStream& stream);

    ~SndfileAudioReader() override;

    // The frames the file's headers declare (FLAC's stream info, the last Ogg page), as libsndfile
    // read them before the frames were counted: -1 when they declare none, as when the end of an
    // Ogg stream is missing. An MP3's is an estimate (isMp3()).
    juce::int64 getDeclaredFrames() const { return declaredFrames; }
    bool isOgg() const;
    bool isMp3() const;

    bool readSamples(int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                     juce::int64 startSampleInFile, int numSamples) override;

private:
    SndfileAudioReader(juce::InputStream* stream, const StopCheck& shouldStop);

    bool openHandle();
    void closeHandle();
    bool restart();
    bool seekTo(juce::int64 frame);
    // Decodes up to `frames` frames into the scratch buffer; what it got.
    int decodeChunk(int frames);
    // Nothing when `shouldStop` abandoned the count.
    std::optional<juce::int64> countDecodedFrames(const StopCheck& shouldStop);

    static constexpr int scratchFrames = 4096;

    SNDFILE* handle = nullptr;
    SF_INFO info{};
    bool seeksExactly = false;
    juce::int64 declaredFrames = -1;
    // The frame the next decode yields.
    juce::int64 decoderPosition = 0;
    juce::HeapBlock<float> scratch;
};
