#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <cmath>
#include <limits>

// Measures a file's integrated loudness (EBU R128, LUFS) and true peak (dBTP) with libebur128, as
// the engine plays it: two channels, a mono file on both, further channels left out.
//
// Threads: any thread but the audio thread and (being file I/O that takes a while) the message
// thread: a background analyzer, the renderer before it renders, benchmarks.
struct LoudnessMeter
{
    struct Result
    {
        float integratedLufs = std::numeric_limits<float>::quiet_NaN();
        float truePeakDb = std::numeric_limits<float>::quiet_NaN();
        // False when the file could not be read (or the measurement was cancelled).
        bool measured = false;
    };

    // `cancel`, when given, is polled between chunks.
    static Result measureFile(juce::AudioFormatManager& formats, const juce::File& file,
                              const std::atomic<bool>* cancel = nullptr);
    // Interleaved stereo float frames at the rate (for tests measuring rendered output).
    static Result measureStereo(const float* interleaved, size_t numFrames, double sampleRate);
};
