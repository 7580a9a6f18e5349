#pragma once

#include <juce_core/juce_core.h>

// Where a lossy decoder starts so that the frames it then yields at `target` are exactly those of a
// decode from the start.
//
// libsndfile's seeks in Ogg Vorbis, Opus and MP3 land on the right frame, but the first frames after
// one differ from a continuous decode (the decoder's overlap and bit reservoir are empty), and
// within the last few thousand frames of an Ogg Vorbis file they land wrong. So a seek goes to
// `preRoll` frames before the target, never closer to the end than twice that, and the reader
// decodes forward from there: by the target the decoder's state is what it would have been.
//
// mpg123's synthesis alternates between two halves of its buffers from one MP3 frame to the next,
// and a seek starts them afresh: its output is the same only when it starts on a frame of the same
// parity as the file's first. So an MP3's seek points fall on a grid: (point + gridOffset) a
// multiple of gridPeriod. In mono MPEG-2 streams even that does not always hold; those are never
// sought (`seeks` false) and play as a decode from the start, as every lossy file once did.
//
// A short jump forward decodes forward from where the decoder is; one near the start decodes from
// the start.
struct LossySeekPlan
{
    enum class From
    {
        decoderPosition,
        seekPoint,
        fileStart
    };

    struct Grid
    {
        juce::int64 preRoll = 16384;
        juce::int64 period = 1;
        juce::int64 offset = 0;
        bool seeks = true;
    };

    From from = From::fileStart;
    // The frame to seek to when `from` is seekPoint.
    juce::int64 seekPoint = 0;

    // Pure: `length` is the file's frames.
    static LossySeekPlan choose(juce::int64 target, juce::int64 decoderPosition, juce::int64 length,
                                const Grid& grid);

    // The frames decoded before a target the seek point reaches: enough for every decoder we read
    // (Vorbis blocks of up to 8192 frames, Opus's 80 ms, MP3's reservoir of a few frames) at any rate.
    static juce::int64 preRollFor(double sampleRate);
};
