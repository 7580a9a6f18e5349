#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// What the first frame of an MP3 file says of the stream: its MPEG version and channels, read from
// the frame header, and when the frame is an encoder's information frame (Xing or Info, with LAME's
// extension, or VBRI) the audio frames that follow it and the encoder delay and padding.
//
// The reader uses it to place its seeks (see SndfileAudioReader) and to cross-check the length
// libsndfile reports. Pure: parse() reads nothing but the bytes it is given.
struct Mp3InfoFrame
{
    // 1 for MPEG-1; 2 for MPEG-2 and MPEG-2.5, whose frames hold one granule.
    int mpegVersion = 1;
    int channels = 2;
    int samplesPerFrame = 1152;
    // The audio frames after the information frame; -1 when no information frame records them.
    juce::int64 frames = -1;
    // LAME's encoder delay and padding, in samples; -1 when no LAME extension (or VBRI) records them.
    int encoderDelay = -1;
    int padding = -1;

    // The samples a gapless decode yields, when the frame records frames, delay and padding.
    std::optional<juce::int64> gaplessLength() const;

    // `bytes` start at the first frame's header (after any ID3v2 tag); nothing when they do not
    // begin with a Layer III frame header.
    static std::optional<Mp3InfoFrame> parse(const juce::uint8* bytes, size_t size);

    // Reads the start of an MP3 stream, past an ID3v2 tag, and parses its first frame. The stream's
    // position moves.
    static std::optional<Mp3InfoFrame> read(juce::InputStream& stream);
};
