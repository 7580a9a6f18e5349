#pragma once

#include "render/ProgressDisplay.h"
#include "render/RenderOptions.h"

#include <atomic>
#include <vector>

// Plays a playlist through the plug-in's own processor in a non-real-time run and writes the
// output to a WAV file: the same engine, track changes and gaps as in a host's bounce.
class PlaylistRenderer
{
public:
    struct Track
    {
        juce::String path;
        juce::String title;
        juce::String artist;
        juce::int64 startSample = -1; // -1: never reached (max duration)
        juce::int64 numSamples = 0;
    };

    struct Skipped
    {
        juce::String path;
        juce::String reason;
    };

    struct Result
    {
        juce::String error; // empty on success
        int exitCode = 0;
        juce::int64 samplesWritten = 0;
        std::vector<Track> tracks;
        std::vector<Skipped> skipped;
    };

    explicit PlaylistRenderer(const RenderOptions& options);

    // Set from a signal handler: stops the render and removes the partial output.
    static std::atomic<bool> interrupted;

    Result run(ProgressDisplay& progress);

    // The table printed at the end: one row per track, then the skipped ones.
    static juce::String formatReport(const Result& result, double sampleRate, const juce::File& output);

private:
    const RenderOptions& options;
};
