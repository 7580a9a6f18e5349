#pragma once

#include "common/StopCheck.h"
#include "media/LossySeekPlan.h"
#include "media/Mp3InfoFrame.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <sndfile.h>

#include <memory>
#include <optional>

// Reads FLAC, Ogg Vorbis, Opus and MP3 through libsndfile, which reads from the JUCE stream the
// reader owns.
//
// Two things of libsndfile are not taken on trust. Its frame count comes from the file's headers
// (an estimate when an MP3 has no Xing header, unknown or too long when a file was cut or damaged).
// When the file is whole by what it records without decoding (FLAC's frame checksums and
// STREAMINFO, Ogg's page checksums and sequence, an MP3's LAME frame) the reader seeks to the last
// stretch of the declared length and decodes it: when the decode ends exactly there, that is the
// length. Otherwise it counts the frames by decoding the file once when it opens. Either way
// DecodedLengthCache keeps the length for the next opening: the length is what really decodes. And
// libsndfile's seeks in the lossy formats do not always give the samples a continuous decode yields (the
// decoder's state differs right after one); the reader seeks a little before the target and decodes forward
// (LossySeekPlan), so every read gives exactly the samples a decode from the start gives. FLAC is lossless
// and its seeks are exact.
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
    // The frames decoded since the reader opened, counting and seeking included: what its reads
    // have cost.
    juce::int64 getFramesDecoded() const { return framesDecoded; }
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
    // The length from DecodedLengthCache, the file's records or a count; nothing when `shouldStop`
    // abandoned the count.
    std::optional<juce::int64> learnLength(const StopCheck& shouldStop);
    // Reads what it needs of the file (an MP3's first frame) to place seeks.
    LossySeekPlan::Grid seekGridFor(double rate);
    // The declared frames when the decode of the file's last stretch ends exactly there.
    std::optional<juce::int64> confirmedDeclaredFrames();
    // Nothing when `shouldStop` abandoned the count.
    std::optional<juce::int64> countDecodedFrames(const StopCheck& shouldStop);

    static constexpr int scratchFrames = 4096;

    // What libsndfile reads the file through (the base class owns the file's stream).
    std::unique_ptr<juce::InputStream> readAhead;
    SNDFILE* handle = nullptr;
    SF_INFO info{};
    bool seeksExactly = false;
    juce::int64 declaredFrames = -1;
    // Where lossy seeks may start (LossySeekPlan).
    LossySeekPlan::Grid seekGrid;
    // An MP3's first frame; nothing for the other formats.
    std::optional<Mp3InfoFrame> mp3Info;
    // The frame the next decode yields.
    juce::int64 decoderPosition = 0;
    juce::int64 framesDecoded = 0;
    juce::HeapBlock<float> scratch;
};
