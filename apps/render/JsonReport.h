#pragma once

#include "render/PlaylistRenderer.h"

// The renderer's report as one JSON object, for scripts: the same facts as the text table, in
// samples and in seconds, with every track, every skipped input and every warning.
//
// Each track's fields come from one function, so that a measurement added to the track table
// (loudness, say) is one more property there.
//
// Threads: any; it only reads the result.
struct JsonReport
{
    // The report of a finished render.
    static juce::var describe(const PlaylistRenderer::Result& result, double sampleRate,
                              const juce::File& output);
    // The report of a render that failed: the error, the exit status, and what was skipped and
    // warned about so far.
    static juce::var describeFailure(const PlaylistRenderer::Result& result);

    static juce::var describeTrack(const PlaylistRenderer::Track& track, int number, double sampleRate);

    // Multi-line JSON text, ending with a newline.
    static juce::String toText(const juce::var& report);
};
